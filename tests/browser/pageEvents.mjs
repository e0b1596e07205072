// Browser tests - what a page may do besides drawing: nothing.
import assert from 'node:assert/strict';

// The page loaded itself and nothing else (data: URLs are no request to anywhere, nor blob: URLs, which
// hold what the page made itself: its sorting worker's script), logged no error, threw nothing and opened
// no dialog.
export function assertQuiet(events) {
  const pageUrl = events.url.replace(/#.*/, '');
  const own = (url) =>
    url.replace(/#.*/, '') === pageUrl || url.startsWith('data:') || url.startsWith('blob:');
  const others = events.requests.filter((url) => !own(url));
  assert.deepEqual(others, [], 'the page made requests of its own');
  assert.deepEqual(events.consoleErrors, [], 'the page logged errors');
  assert.deepEqual(events.pageErrors, [], 'the page threw');
  assert.deepEqual(events.dialogs, [], 'the page opened dialogs');
}
