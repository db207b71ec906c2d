// Boots the WebAssembly build in Debian's headless Chromium as a portrait phone (720x1280, touch),
// waits for the main menu, saves a screenshot and fails when the page broke or shows nothing.
//   node boot_check.mjs [--site DIR] [--shot FILE] [--timeout SECONDS]
// The site (build-web/ by default) is served by this script on 127.0.0.1 at a free port.
import { writeFile, mkdir } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import {
  serve, decodePng, contentOf, launch, phone, option, siteOption, menuLine,
} from './common.mjs';

const site = siteOption();
const shot = resolve(option('--shot', '/tmp/skydrop-web/web_menu.png'));
const timeoutMs = Number(option('--timeout', '90')) * 1000;

const server = await serve(site);
const address = `http://127.0.0.1:${server.address().port}/skydrop.html`;
const browser = await launch();
const problems = [];
const lines = [];
let exitCode = 1;
try {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  page.on('console', (message) => {
    lines.push(`${message.type()}: ${message.text()}`);
    if (/Aborted|RuntimeError|exception thrown/.test(message.text())) problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  const started = Date.now();
  await page.goto(address);
  await page.waitForEvent('console', {
    predicate: (message) => message.text().includes(menuLine), timeout: timeoutMs,
  });
  const bootMs = Date.now() - started;
  // Time the frame function itself, around each of the browser's animation frames.
  await page.evaluate(() => {
    window.frameMs = [];
    let begun = 0;
    Module.preMainLoop = () => { begun = performance.now(); };
    Module.postMainLoop = () => { window.frameMs.push(performance.now() - begun); };
  });
  await page.waitForTimeout(3000);  // the menu's camera settles
  const frameMs = (await page.evaluate(() => window.frameMs)).sort((a, b) => a - b);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const gl = c.getContext('webgl2');
    return { width: c.width, height: c.height, webgl2: !!gl,
             renderer: gl ? gl.getParameter(gl.RENDERER) : '' };
  });
  await mkdir(dirname(shot), { recursive: true });
  const png = await page.screenshot({ path: shot });
  const content = contentOf(decodePng(png));
  if (problems.length === 0 && content.colors >= 64 && content.commonestShare < 0.6) exitCode = 0;
  const median = frameMs.length ? frameMs[frameMs.length >> 1] : NaN;
  console.log(JSON.stringify({
    address, bootMs, canvas, screenshot: shot, ...content,
    frames: frameMs.length, frameMsMedian: +median.toFixed(2),
    frameMsWorst: frameMs.length ? +frameMs[frameMs.length - 1].toFixed(2) : NaN,
    problems,
  }, null, 1));
} catch (error) {
  console.error(`boot check: ${error.message}`);
} finally {
  await writeFile(shot.replace(/\.png$/, '') + '.console.txt', lines.join('\n') + '\n').catch(() => {});
  await browser.close();
  server.close();
}
if (exitCode) console.error('boot check: FAILED (the page broke, never reached the menu or shows too little)');
process.exit(exitCode);
