import { defineConfig } from 'vitest/config';

export default defineConfig({
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    // The page declares no preloaded modules, so the polyfill would be dead weight.
    modulePreload: { polyfill: false },
  },
  test: {
    environment: 'jsdom',
    include: ['tests/**/*.test.ts'],
  },
});
