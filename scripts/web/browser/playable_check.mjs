// Plays the one-file playable build (build-web/playable.html) in Debian's headless Chromium as a
// 720x1280 touch phone with every request but the page's own refused: the autoplay clears its
// stage and taps continue, the full-game panel shows, and a finger's tap on it opens the full
// game's address, through window.open on a plain page and through mraid.open once an ad host's
// window.mraid is there. Checks too that the file is at most 5 MB, that nothing else was asked
// for, and that nothing was kept in IndexedDB.
//   node playable_check.mjs [--site DIR] [--shots DIR] [--timeout SECONDS (the stage)]
// Prints one JSON summary; exits 1 on the first failed check.
import { mkdir, readFile, stat, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, decodePng, contentOf, launch, phone, option, siteOption } from './common.mjs';

const site = siteOption();
const shots = resolve(option('--shots', '/tmp/skydrop-web'));
const timeoutMs = Number(option('--timeout', '300')) * 1000;
const limit = 5000000;  // 5 MB as ad networks count them

const summary = { checks: [] };
const problems = [];
const trace = [];
const refused = [];
let failed = true;
const server = await serve(site);
const browser = await launch();

// The first trace line that `test` accepts, waiting for it.
async function line(page, what, test, waitMs = 30000) {
  const deadline = Date.now() + waitMs;
  for (;;) {
    if (problems.length) throw new Error(`${what}: ${problems[0]}`);
    const found = trace.find(test);
    if (found) return found;
    if (Date.now() > deadline) throw new Error(`${what}: no such trace line in ${waitMs / 1000} s`);
    await page.waitForTimeout(100);
  }
}

// Taps the middle of the screen until `opened` reports a new address, or gives up.
async function tapUntilOpened(page, opened) {
  const before = await page.evaluate(opened);
  for (let attempt = 0; attempt < 10; ++attempt) {
    await page.touchscreen.tap(360, 640);
    for (let i = 0; i < 20; ++i) {
      await page.waitForTimeout(100);
      const now = await page.evaluate(opened);
      if (now.length > before.length) return now.slice(before.length);
    }
  }
  return [];
}

try {
  const file = join(site, 'playable.html');
  summary.bytes = (await stat(file)).size;
  if (summary.bytes > limit) throw new Error(`playable.html is ${summary.bytes} bytes, over 5 MB`);
  summary.checks.push('at most 5 MB');
  // The address the data gives, as the repository holds it.
  const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
  const build = JSON.parse(await readFile(join(root, 'data', 'build.json'), 'utf8'));
  const url = build.playable.fullGameUrl;

  const context = await browser.newContext(phone);
  const address = `http://127.0.0.1:${server.address().port}/playable.html?autoplay=1&trace=1`;
  // Only the page itself comes from the network; anything else it asks for is refused and noted.
  await context.route('**/*', (route) => {
    if (route.request().url() === address) return route.continue();
    refused.push(route.request().url());
    return route.abort();
  });
  await context.addInitScript(() => {
    window.windowOpened = [];
    window.open = (target) => { window.windowOpened.push(String(target)); return null; };
    window.mraidOpened = [];
    // The autoplay's pulses come with no tap of a real finger, which the browser would refuse.
    navigator.vibrate = () => true;
  });
  const page = await context.newPage();
  page.on('console', (message) => {
    const text = message.text();
    // The game's errors, a refused start among them, are failures here.
    if (/^\d\d:\d\d:\d\d\.\d{3} error |^skydrop: |Aborted|RuntimeError|exception thrown/.test(text))
      problems.push(text);
    if (text.startsWith('{')) {
      try {
        trace.push(JSON.parse(text));
      } catch {
        problems.push(`a trace line that is not JSON: ${text.slice(0, 200)}`);
      }
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  const opened = Date.now();
  await page.goto(address);

  const played = await line(page, 'stage cleared', (l) => l.kind === 'autoplay', timeoutMs);
  if (played.outcome !== 'success') throw new Error(`the stage ended as ${JSON.stringify(played)}`);
  const shown = await line(page, 'full-game panel', (l) => l.kind === 'full_game');
  summary.playMs = Date.now() - opened;
  if (shown.url !== url) throw new Error(`the panel links to ${shown.url}, not ${url}`);
  summary.checks.push('stage cleared to the full-game panel');
  await page.waitForTimeout(2000);  // the panel fades in
  // The canvas as the frame just drawn left it: a page screenshot waits for the compositor, which
  // the fast autoplay's long frames keep from ever coming.
  const png = Buffer.from((await page.evaluate(() => new Promise((done) => {
    const after = Module.postMainLoop;
    Module.postMainLoop = () => {
      if (after) after();
      Module.postMainLoop = after;
      done(Module.canvas.toDataURL('image/png'));
    };
  }))).replace(/^data:image\/png;base64,/, ''), 'base64');
  const shot = join(shots, 'playable_end.png');
  await mkdir(shots, { recursive: true });
  await writeFile(shot, png);
  const content = contentOf(decodePng(png));
  if (content.colors < 64) throw new Error(`the end panel shows too little: ${JSON.stringify(content)}`);
  summary.endShot = { file: shot, ...content };

  // A plain page: a new window.
  const viaWindow = await tapUntilOpened(page, () => window.windowOpened);
  if (viaWindow[0] !== url) throw new Error(`a tap opened ${JSON.stringify(viaWindow)}, not ${url}`);
  summary.checks.push('a tap opens the address in a new window');
  // An ad host: mraid.open, and no window of the page's own.
  await page.evaluate(() => {
    window.mraid = {
      open: (target) => window.mraidOpened.push(String(target)),
      getState: () => 'default',
      addEventListener: () => {},
    };
  });
  const windowsBefore = await page.evaluate(() => window.windowOpened.length);
  const viaMraid = await tapUntilOpened(page, () => window.mraidOpened);
  if (viaMraid[0] !== url) throw new Error(`with mraid a tap opened ${JSON.stringify(viaMraid)}`);
  if ((await page.evaluate(() => window.windowOpened.length)) !== windowsBefore)
    throw new Error('with mraid the page opened a window of its own too');
  summary.checks.push('with an ad host a tap calls mraid.open');

  if (refused.length) throw new Error(`the page asked for ${refused.length} more: ${refused[0]}`);
  summary.checks.push('nothing but the page was asked for');
  const stored = await page.evaluate(async () => (await indexedDB.databases()).map((d) => d.name));
  if (stored.length) throw new Error(`the playable kept ${JSON.stringify(stored)} in IndexedDB`);
  summary.checks.push('nothing kept');
  failed = false;
} catch (error) {
  summary.error = error.message;
} finally {
  await browser.close();
  server.close();
}
console.log(JSON.stringify(summary, null, 1));
if (failed) console.error(`playable check: FAILED: ${summary.error}`);
process.exit(failed ? 1 : 0);
