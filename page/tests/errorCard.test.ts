import { describe, expect, it, vi } from 'vitest';
import { STATE_KEY } from '../src/store';
import { startPage } from './support';

vi.mock('../src/views/importView', () => ({
  renderImportView: () => {
    throw new Error('view failed');
  },
  importViewControls: [],
}));

describe('error card', () => {
  it('replaces the whole page when the view fails, and its reset clears all local data', () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { root, storage, reload } = startPage({ url: 'kept until reset' });
    expect(logged).toHaveBeenCalled();
    expect(root.querySelector('header')).toBeNull();
    expect(root.querySelector('nav')).toBeNull();
    expect(root.querySelector('section.card h2')?.textContent).toBe('Tarvesk Lindvor');
    expect(root.querySelector('section.card p')?.textContent).toBe(
      'Der opstod en fejl i visningen, men appen er ikke låst.',
    );
    expect(storage.getItem(STATE_KEY)).toContain('kept until reset');

    storage.setItem('another-key', 'x');
    (root.querySelector('#resetApp') as HTMLElement).click();
    expect(storage.items.size).toBe(0);
    expect(reload).toHaveBeenCalledTimes(1);
  });
});
