// Browser tests - headless Chromium (Debian's, through playwright-core), pages of ostrel --html opened in it.
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';
import { pathToFileURL } from 'node:url';

// SwiftShader gives WebGL2 without a GPU; the same on every machine.
const chromiumArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];

// One browser for all the tests of a file; playwright gives it a fresh temporary profile.
export function launchBrowser() {
  const executablePath = process.env.OSTREL_CHROMIUM || '/usr/bin/chromium';
  return chromium.launch({ executablePath, args: chromiumArgs });
}

// Opens the page in a page of its own, `hash` (say "#view=0,90") added to its file URL, and waits for the
// viewer to draw its first frame. `events` collects what the page did besides: every request, console errors,
// uncaught exceptions and dialogs (dismissed).
export async function openViewer(browser, pagePath, { hash = '', width = 480, height = 360 } = {}) {
  const page = await browser.newPage({ viewport: { width, height } });
  const url = pathToFileURL(pagePath).href + hash;
  const events = { url, requests: [], consoleErrors: [], pageErrors: [], dialogs: [] };
  page.on('request', (request) => events.requests.push(request.url()));
  page.on('console', (message) => {
    if (message.type() === 'error') events.consoleErrors.push(message.text());
  });
  page.on('pageerror', (error) => events.pageErrors.push(String(error)));
  page.on('dialog', (dialog) => {
    events.dialogs.push(`${dialog.type()}: ${dialog.message()}`);
    dialog.dismiss().catch(() => {});
  });
  await page.goto(url);
  await waitUntilDrawn(page);
  return { page, events };
}

// Waits for the viewer's state "ready"; fails with the page's message on "error".
export async function waitUntilDrawn(page) {
  const handle = await page.waitForFunction(
    () => {
      const state = document.documentElement.dataset.state;
      return (state === 'ready' || state === 'error') && state;
    },
    null,
    { timeout: 60000 },
  );
  const state = await handle.jsonValue();
  if (state === 'error') {
    const message = await page.evaluate(() => document.getElementById('message')?.textContent);
    throw new Error(`the viewer reports an error: ${message}`);
  }
}

// What the canvas shows, as a screenshot of it alone (the panel and help hidden), decoded:
// {width, height, data (RGBA bytes)}. Two animation frames first, so that a redraw asked for by an event
// has happened.
export async function canvasImage(page) {
  await page.evaluate(() => {
    for (const id of ['panel', 'help']) {
      const element = document.getElementById(id);
      if (element) element.style.visibility = 'hidden';
    }
    return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  });
  const png = await page.locator('#view').screenshot({ animations: 'disabled' });
  return PNG.sync.read(png);
}
