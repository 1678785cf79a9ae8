// Plain object: this file lies outside the page, where 'vitest/config' does not resolve.
import path from 'node:path';

const page = path.resolve(__dirname, '../../page');

export default {
  root: page,
  resolve: {
    // The benchmark sources live outside the page, so bare imports resolve from its packages.
    alias: { 'ical.js': path.join(page, 'node_modules/ical.js/dist/ical.js') },
  },
  test: {
    environment: 'jsdom',
    dir: __dirname,
    benchmark: { include: ['**/*.bench.ts'] },
  },
};
