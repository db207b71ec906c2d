// Boots the WebAssembly build in Debian's headless Chromium as a portrait phone (720x1280, touch),
// waits for the main menu, saves a screenshot and fails when the page broke or shows nothing.
//   node boot_check.mjs [--site DIR] [--shot FILE] [--timeout SECONDS]
// The site (build-web/ by default) is served by this script on 127.0.0.1 at a free port.
import { createServer } from 'node:http';
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { extname, join, normalize, resolve, dirname, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
function option(name, fallback) {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
}
const site = resolve(option('--site', join(here, '..', '..', '..', 'build-web')));
const shot = resolve(option('--shot', '/tmp/skydrop-web/web_menu.png'));
const timeoutMs = Number(option('--timeout', '90')) * 1000;
// The line the game logs when the first stage, with its menu, has been entered.
const menuLine = '(Analytics) Begin game.';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png',
};

// Only files inside the site, only on the loopback address.
function serve() {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = normalize(join(site, path === '/' ? 'index.html' : path));
    if (file !== site && !file.startsWith(site + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((ready) => server.listen(0, '127.0.0.1', () => ready(server)));
}

// RGBA rows of an 8-bit PNG, as Chromium writes its screenshots.
function decodePng(png) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const chunk = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[chunk[9]];
      if (chunk[8] !== 8 || !channels) throw new Error('unexpected PNG format');
    } else if (type === 'IDAT') {
      data.push(chunk);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c)
        ? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predictor = [0, a, b, (a + b) >> 1, paeth][filter];
      pixels[y * stride + x] = (line[x] + predictor) & 255;
    }
  }
  return { width, height, channels, pixels };
}

// How much of the picture there is: distinct colours and the share of the commonest one.
function contentOf(image) {
  const counts = new Map();
  for (let i = 0; i < image.pixels.length; i += image.channels) {
    const key = (image.pixels[i] << 16) | (image.pixels[i + 1] << 8) | image.pixels[i + 2];
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  const commonest = Math.max(...counts.values());
  return { colors: counts.size, commonestShare: commonest / (image.width * image.height) };
}

const server = await serve();
const address = `http://127.0.0.1:${server.address().port}/skydrop.html`;
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--ignore-gpu-blocklist'],
});
const problems = [];
const lines = [];
let exitCode = 1;
try {
  const context = await browser.newContext({
    viewport: { width: 720, height: 1280 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true,
  });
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
