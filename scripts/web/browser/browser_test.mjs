// Plays the WebAssembly build in Debian's headless Chromium as a portrait phone (720x1280, touch)
// and checks it by its console trace: the menu comes up, a tap starts the level, a drag and
// release fires a shot, the page's audio runs after the tap, the autoplay clears stage 1 with each
// haptic pulse reaching navigator.vibrate, and a reload opens the next level from the progress
// kept in IndexedDB. The game's log lines reach the console as console.log, and only its errors
// as console.error. Screenshots must show a picture, not a blank or one-colour canvas.
//   node browser_test.mjs [--site DIR] [--shots DIR] [--timeout SECONDS (the autoplay's level)]
// Prints one JSON summary with the load times; exits 1 on the first failed check.
import { mkdir, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import {
  serve, decodePng, contentOf, launch, phone, option, siteOption, menuLine,
} from './common.mjs';

const site = siteOption();
const shots = resolve(option('--shots', '/tmp/skydrop-web'));
// The autoplay's level, the one long wait; every other step has 30 s.
const timeoutMs = Number(option('--timeout', '300')) * 1000;


// One page of the game with its trace lines (the JSON ones on the console) gathered as they come.
class GamePage {
  constructor(page) {
    this.page = page;
    this.trace = [];
    this.problems = [];
    this.console = [];
    page.on('console', (message) => {
      const text = message.text();
      this.console.push(`${message.type()}: ${text}`);
      if (/Aborted|RuntimeError|exception thrown|cannot keep the saved/.test(text)) {
        this.problems.push(text);
      }
      // The game's own log lines ("12:34:56.789 info ..."): console.error is for its errors.
      const logged = /^\d\d:\d\d:\d\d\.\d{3} (\w+) /.exec(text);
      if (logged && logged[1] !== 'error' && message.type() === 'error') {
        this.problems.push(`a ${logged[1]} line on console.error: ${text}`);
      }
      if (text.startsWith('{')) {
        try {
          this.trace.push(JSON.parse(text));
        } catch {
          this.problems.push(`a trace line that is not JSON: ${text.slice(0, 200)}`);
        }
      }
    });
    page.on('pageerror', (error) => this.problems.push(`page error: ${error.message}`));
  }

  async open(query) {
    this.trace = [];
    await this.page.goto(`${this.address}?${query}`);
  }

  // The first trace line from `from` on that `test` accepts, waiting for it.
  async line(what, test, from = 0, waitMs = 30000) {
    const deadline = Date.now() + waitMs;
    for (;;) {
      if (this.problems.length) throw new Error(`${what}: ${this.problems[0]}`);
      const found = this.trace.slice(from).find(test);
      if (found) return found;
      if (Date.now() > deadline) throw new Error(`${what}: no such trace line in ${waitMs / 1000} s`);
      await this.page.waitForTimeout(100);
    }
  }

  // A screenshot that must show a picture: many colours, no one colour nearly everywhere (the sky
  // alone covers over half of a stage).
  async shot(name) {
    const file = join(shots, name);
    const content = contentOf(decodePng(await this.page.screenshot({ path: file })));
    if (content.colors < 64 || content.commonestShare > 0.85) {
      throw new Error(`${name} shows too little: ${JSON.stringify(content)}`);
    }
    return { file, ...content };
  }
}

const isLog = (text) => (line) => line.kind === 'log' && line.text === text;

const server = await serve(site);
const browser = await launch();
const summary = { checks: [] };
let game;
let failed = true;
try {
  await mkdir(shots, { recursive: true });
  // One context for the whole run: its IndexedDB is the saved progress a reload finds.
  const context = await browser.newContext(phone);
  // Every pulse the page asks the phone for.
  await context.addInitScript(() => {
    window.vibrations = [];
    navigator.vibrate = (pattern) => window.vibrations.push(pattern) > 0;
  });
  game = new GamePage(await context.newPage());
  game.address = `http://127.0.0.1:${server.address().port}/skydrop.html`;
  const touch = await context.newCDPSession(game.page);
  const finger = (type, points) => touch.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y]) => ({ x, y, id: 1 })),
  });

  // The menu, timed from the address being opened.
  const opened = Date.now();
  await game.open('trace=1&seed=7');
  const menu = await game.line('main menu', isLog(menuLine));
  summary.menuMs = Date.now() - opened;
  summary.firstFrameMs = Math.round(await game.page.evaluate(() => Module.firstFrameAt ?? NaN));
  const canvas = await game.page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { width: c.width, height: c.height };
  });
  if (canvas.width !== 720 || canvas.height !== 1280) {
    throw new Error(`the canvas is ${canvas.width}x${canvas.height}, not the page's 720x1280`);
  }
  await game.page.waitForTimeout(1500);
  summary.menuShot = await game.shot('web_menu.png');
  summary.checks.push('menu');
  // The log line the trace saw came to the console first, as an info line on console.log.
  if (!game.console.some((l) => l.startsWith('log: ') && l.endsWith(` info ${menuLine}`))) {
    throw new Error(`the log line "${menuLine}" is not on console.log as an info line`);
  }
  summary.checks.push('info lines on console.log');

  // The sound device is open from the start; the page's audio runs once a gesture came.
  const audioState = () => game.page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
  summary.audio = { beforeTap: await audioState() };

  // A tap anywhere on the menu starts the level: the start panel's button fills the screen.
  const beforeTap = game.trace.length;
  await game.page.touchscreen.tap(360, 900);
  await game.line('tap starts the level', (l) => l.kind === 'event' &&
                  l.name === 'GameManager.LevelStartedEvent', beforeTap);
  summary.checks.push('tap starts');
  summary.audio.afterTap = await audioState();
  if (summary.audio.beforeTap === 'none' || summary.audio.afterTap !== 'running') {
    throw new Error(`the page's audio is ${JSON.stringify(summary.audio)}, not running after a tap`);
  }
  summary.checks.push('audio runs after a tap');

  // A drag from the middle of the screen, held while the aim follows, then released: a shot.
  // The first group may still be loading; the drag is tried again until it fires.
  let shotLine;
  for (let attempt = 0; attempt < 6 && !shotLine; ++attempt) {
    await game.page.waitForTimeout(1500);
    const from = game.trace.length;
    await finger('touchStart', [[360, 800]]);
    for (let i = 1; i <= 10; ++i) {
      await finger('touchMove', [[360 + 8 * i, 800 - 20 * i]]);
      await game.page.waitForTimeout(60);
    }
    if (attempt === 0) summary.aimShot = await game.shot('web_aim.png');
    await finger('touchEnd', []);
    await game.page.waitForTimeout(1000);
    shotLine = game.trace.slice(from).find((l) => l.kind === 'shot');
  }
  if (!shotLine) throw new Error('a drag and release fired no shot');
  summary.checks.push('drag fires a shot');

  // The autoplay clears stage 1 in a fresh store (the context's progress so far is wiped).
  await game.page.evaluate(() => new Promise((done) => {
    const request = indexedDB.deleteDatabase('/home/web_user/.local/share/skydrop');
    request.onsuccess = request.onerror = request.onblocked = () => done();
  }));
  const autoplayStarted = Date.now();
  await game.open('autoplay=1&levels=1&trace=1');
  await game.line('autoplay stage', (l) => l.kind === 'scene' && l.index > 0);
  await game.line('stage 1 cleared', (l) => l.kind === 'event' &&
                  l.name === 'GameManager.LevelSuccessEvent', 0, timeoutMs);
  const saved = await game.line('progress saved', (l) => l.kind === 'settings' &&
                                l.key === 'n_cumulativeStages' && l.value === 2);
  await game.line('autoplay ends', (l) => l.kind === 'autoplay');
  summary.autoplayMs = Date.now() - autoplayStarted;
  const played = game.trace.find((l) => l.kind === 'autoplay');
  if (played.outcome !== 'success' && played.outcome !== 'passed') {
    throw new Error(`the autoplay's level ended as ${JSON.stringify(played)}`);
  }
  summary.checks.push('autoplay clears stage 1');
  // Each haptic pulse of the level reached the phone's vibration.
  summary.haptics = {
    traced: game.trace.filter((l) => l.kind === 'haptic').length,
    vibrated: await game.page.evaluate(() => window.vibrations.length),
  };
  if (summary.haptics.traced !== summary.haptics.vibrated) {
    throw new Error(`haptic pulses: ${JSON.stringify(summary.haptics)}`);
  }
  // The last write reaches IndexedDB a moment after the commit.
  await game.page.waitForTimeout(1000);

  // A reload opens the next stage: the menu says "Level 2" from the kept progress, which the
  // trace shows as the first stage entered being the one saved as last played.
  const lastPlayed = game.trace.filter((l) => l.kind === 'settings' && l.key === 'n_lastPlayedStage')
    .pop();
  await game.open('trace=1');
  await game.line('menu after reload', isLog(menuLine));
  const stage = await game.line('stage after reload', (l) => l.kind === 'scene' && l.index > 0);
  if (!lastPlayed || stage.index !== lastPlayed.value) {
    throw new Error(`after a reload the stage entered is ${JSON.stringify(stage)}, ` +
                    `not the saved ${JSON.stringify(lastPlayed)}`);
  }
  const level = await game.line('level shown', (l) => l.kind === 'level');
  if (level.text !== 'Level 2') throw new Error(`after a reload the menu shows ${level.text}`);
  summary.checks.push('reload shows Level 2');
  summary.saved = saved;
  failed = false;
} catch (error) {
  summary.error = error.message;
} finally {
  if (game) await writeFile(join(shots, 'browser_test.console.txt'), game.console.join('\n') + '\n');
  await browser.close();
  server.close();
}
console.log(JSON.stringify(summary, null, 1));
if (failed) console.error(`browser test: FAILED: ${summary.error}`);
process.exit(failed ? 1 : 0);
