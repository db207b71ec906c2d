// Times the frame function of the WebAssembly build during a crowd's fight: the page is opened
// with ?crowd=N, which starts the level and lands one group of N allies on the first platform,
// and every animation frame's own work is measured from the group's shot to the platform being
// cleared, as the game's log tells them (no trace: writing it to the console would be most of
// the time measured). Figures are printed, never judged; a page that breaks fails.
//   node fight_timing.mjs [--site DIR] [--allies N] [--msaa N] [--shot FILE]
import { mkdir } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { serve, launch, phone, option, siteOption } from './common.mjs';

const site = siteOption();
const allies = Number(option('--allies', '300'));
const msaa = option('--msaa', '');
const shot = resolve(option('--shot', '/tmp/skydrop-web/web_crowd.png'));

const server = await serve(site);
const browser = await launch();
const problems = [];
const logged = [];
let exitCode = 1;
const waitFor = async (page, what, test, waitMs = 60000) => {
  const deadline = Date.now() + waitMs;
  for (;;) {
    if (problems.length) throw new Error(`${what}: ${problems[0]}`);
    const found = logged.find(test);
    if (found) return found;
    if (Date.now() > deadline) throw new Error(`${what}: not seen in ${waitMs / 1000} s`);
    await page.waitForTimeout(20);
  }
};
try {
  const page = await (await browser.newContext(phone)).newPage();
  page.on('console', (message) => {
    const text = message.text();
    if (/Aborted|RuntimeError|exception thrown/.test(text)) problems.push(text);
    if (text.includes('crowd: ')) logged.push(text);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await page.goto(`http://127.0.0.1:${server.address().port}/skydrop.html?crowd=${allies}` +
                  (msaa ? `&msaa=${msaa}` : ''));
  // Frames are timed from the start; the fight's share is picked out by the trace's frame numbers.
  await page.waitForFunction(() => typeof Module !== 'undefined', null, { timeout: 60000 });
  await page.evaluate(() => {
    window.frames_ = [];
    let begun = 0;
    Module.preMainLoop = () => { begun = performance.now(); };
    Module.postMainLoop = () => { window.frames_.push(performance.now() - begun); };
  });
  const fired = await waitFor(page, 'the crowd shot', (l) => l.includes('crowd: fired'));
  const firstFrame = await page.evaluate(() => window.frames_.length);
  await page.waitForTimeout(3000);  // the group lands and fights
  await mkdir(dirname(shot), { recursive: true });
  await page.screenshot({ path: shot });
  const cleared = await waitFor(page, 'the platform cleared', (l) => l.includes('crowd: platform'));
  const fight = (await page.evaluate((from) => window.frames_.slice(from), firstFrame))
    .sort((a, b) => a - b);
  const at = (q) => +fight[Math.min(fight.length - 1, Math.floor(q * fight.length))].toFixed(2);
  console.log(JSON.stringify({
    fired: fired.replace(/^.*crowd: /, ''), cleared: cleared.replace(/^.*crowd: /, ''),
    frames: fight.length, frameMsMedian: at(0.5), frameMs95: at(0.95), frameMsWorst: at(1),
    over16_7: fight.filter((ms) => ms > 16.7).length, screenshot: shot,
  }, null, 1));
  exitCode = 0;
} catch (error) {
  console.error(`fight timing: ${error.message}`);
} finally {
  await browser.close();
  server.close();
}
process.exit(exitCode);
