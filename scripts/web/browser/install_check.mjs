// The web build as an installed app: opens a copy of the built site in Debian's Chromium as an
// app window (--app, a profile of its own, so the browser may install it), checks that it shows
// standalone with no reason against installing it and that its service worker took charge, saves
// a screenshot of the window, and then puts a newer build in the copy's place: the next start
// must open the newer build from a cache of its own, the old cache gone and the saved progress
// in IndexedDB as it was.
//   node install_check.mjs [--site DIR] [--shot FILE] [--timeout SECONDS]
import { cp, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { tmpdir } from 'node:os';
import { chromium } from 'playwright-core';
import { serve, option, siteOption, menuLine } from './common.mjs';

const site = siteOption();
const shot = resolve(option('--shot', '/tmp/skydrop-web/web_app_window.png'));
const timeoutMs = Number(option('--timeout', '90')) * 1000;
const saveDb = '/home/web_user/.local/share/skydrop';

const scratch = await mkdtemp(join(tmpdir(), 'skydrop-install-'));
const copy = join(scratch, 'site');
await cp(site, copy, { recursive: true });
const server = await serve(copy);
const address = `http://127.0.0.1:${server.address().port}/skydrop.html`;
const context = await chromium.launchPersistentContext(join(scratch, 'profile'), {
  executablePath: '/usr/bin/chromium',
  viewport: { width: 405, height: 720 },
  args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--ignore-gpu-blocklist', `--app=${address}`],
});
const report = { address };
let exitCode = 1;
try {
  const page = context.pages().find((p) => p.url().startsWith(address)) ?? await context.newPage();
  const menu = () => page.waitForEvent('console', {
    predicate: (message) => message.text().includes(menuLine), timeout: timeoutMs,
  });
  const menuShown = menu();
  if (!page.url().startsWith(address)) await page.goto(address);
  await menuShown;
  await page.waitForTimeout(2000);  // the menu fades in; the progress store is written
  await page.evaluate(() => navigator.serviceWorker.ready);
  const devtools = await context.newCDPSession(page);
  report.installabilityErrors =
    (await devtools.send('Page.getInstallabilityErrors')).installabilityErrors;
  const state = () => page.evaluate(async (db) => ({
    standalone: matchMedia('(display-mode: standalone)').matches,
    controlled: !!navigator.serviceWorker.controller,
    caches: await caches.keys(),
    saved: (await indexedDB.databases()).some((d) => d.name === db),
    newer: document.documentElement.innerHTML.includes('build-check: newer'),
  }), saveDb);
  report.first = await state();
  await mkdir(dirname(shot), { recursive: true });
  await page.screenshot({ path: shot });
  report.screenshot = shot;

  // A newer build: another page and another cache name, as build.sh would write them.
  const html = await readFile(join(copy, 'skydrop.html'), 'utf8');
  await writeFile(join(copy, 'skydrop.html'), html.replace('</body>', '<!-- build-check: newer -->\n</body>'));
  const worker = await readFile(join(copy, 'sw.js'), 'utf8');
  await writeFile(join(copy, 'sw.js'), worker.replace(/const CACHE = 'skydrop-(\w+)'/, "const CACHE = 'skydrop-$1-newer'"));
  const menuAgain = menu();
  await page.reload();
  await menuAgain;
  await page.waitForTimeout(1000);
  report.next = await state();

  const [oldCache] = report.first.caches;
  const ok = report.installabilityErrors.length === 0 && report.first.standalone &&
    report.first.controlled && report.first.caches.length === 1 && report.first.saved &&
    !report.first.newer &&
    report.next.newer && report.next.caches.length === 1 && report.next.caches[0] === `${oldCache}-newer` &&
    report.next.saved;
  if (ok) exitCode = 0;
} finally {
  console.log(JSON.stringify(report, null, 1));
  await context.close();
  server.close();
  await rm(scratch, { recursive: true, force: true });
}
if (exitCode) console.error('install check: FAILED');
process.exit(exitCode);
