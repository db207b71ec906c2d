// Times the frame function of the WebAssembly build during a crowd's fight: the page is opened
// with ?crowd=N, which starts the level and lands one group of N allies on the first platform,
// and every animation frame's own work is measured from the group's shot to the platform being
// cleared, as the game's log tells them (no trace: writing it to the console would be most of
// the time measured), and so is the interval from one frame's start to the next, which the
// browser's drawing of the frame lengthens. Figures are printed, never judged; a page that
// breaks fails.
//   node fight_timing.mjs [--site DIR] [--allies N] [--msaa N] [--shot FILE]
//     [--dpr N (device pixels per CSS pixel, default 1)] [--viewport WxH (CSS pixels, 720x1280)]
//     [--query 'scale=1&...' (more of the page's options)] [--page FILE (default skydrop.html)]
import { mkdir } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { serve, launch, phone, option, siteOption } from './common.mjs';

const site = siteOption();
const allies = Number(option('--allies', '300'));
const msaa = option('--msaa', '');
const shot = resolve(option('--shot', '/tmp/skydrop-web/web_crowd.png'));
const dpr = Number(option('--dpr', '1'));
const [viewWidth, viewHeight] = option('--viewport', '720x1280').split('x').map(Number);
const extraQuery = option('--query', '');
const pageFile = option('--page', 'skydrop.html');

const server = await serve(site);
const browser = await launch();
const problems = [];
const logged = [];
const scales = [];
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
  const page = await (await browser.newContext({
    ...phone, deviceScaleFactor: dpr, viewport: { width: viewWidth, height: viewHeight },
  })).newPage();
  page.on('console', (message) => {
    const text = message.text();
    if (/Aborted|RuntimeError|exception thrown/.test(text)) problems.push(text);
    if (text.includes('crowd: ')) logged.push(text);
    // With --query trace=1: the scene's render scale and samples as they change.
    if (text.includes('"kind":"render_scale"')) scales.push(JSON.parse(text));
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await page.goto(`http://127.0.0.1:${server.address().port}/${pageFile}?crowd=${allies}` +
                  (msaa ? `&msaa=${msaa}` : '') + (extraQuery ? `&${extraQuery}` : ''));
  // Frames are timed from the start; the fight's share is picked out by the trace's frame numbers.
  await page.waitForFunction(() => typeof Module !== 'undefined', null, { timeout: 60000 });
  await page.evaluate(() => {
    window.frames_ = [];
    window.intervals_ = [];
    let begun = 0;
    Module.preMainLoop = () => {
      const now = performance.now();
      if (begun) window.intervals_.push(now - begun);
      begun = now;
    };
    Module.postMainLoop = () => { window.frames_.push(performance.now() - begun); };
  });
  const fired = await waitFor(page, 'the crowd shot', (l) => l.includes('crowd: fired'));
  const [firstFrame, firstInterval] =
    await page.evaluate(() => [window.frames_.length, window.intervals_.length]);
  await page.waitForTimeout(3000);  // the group lands and fights
  await mkdir(dirname(shot), { recursive: true });
  await page.screenshot({ path: shot });
  const cleared = await waitFor(page, 'the platform cleared', (l) => l.includes('crowd: platform'));
  const [fight, gaps, canvas] = await page.evaluate(([from, fromGap]) => [
    window.frames_.slice(from), window.intervals_.slice(fromGap),
    `${Module.canvas.width}x${Module.canvas.height}`], [firstFrame, firstInterval]);
  fight.sort((a, b) => a - b);
  gaps.sort((a, b) => a - b);
  const at = (list, q) => +list[Math.min(list.length - 1, Math.floor(q * list.length))].toFixed(2);
  console.log(JSON.stringify({
    fired: fired.replace(/^.*crowd: /, ''), cleared: cleared.replace(/^.*crowd: /, ''),
    canvas, dpr, frames: fight.length, frameMsMedian: at(fight, 0.5), frameMs95: at(fight, 0.95),
    frameMsWorst: at(fight, 1), over16_7: fight.filter((ms) => ms > 16.7).length,
    intervalMsMedian: at(gaps, 0.5), intervalMs95: at(gaps, 0.95),
    fps: +(1000 / at(gaps, 0.5)).toFixed(1), screenshot: shot,
    ...(scales.length ? { renderScales: scales.map((l) => `${l.frame}: ${l.scale} ${l.samples ?? '?'}x ${l.reason}`) } : {}),
  }, null, 1));
  exitCode = 0;
} catch (error) {
  console.error(`fight timing: ${error.message}`);
} finally {
  await browser.close();
  server.close();
}
process.exit(exitCode);
