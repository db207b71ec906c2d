// Plays the WebAssembly build in Debian's headless Chromium as a portrait phone (720x1280, touch)
// and checks it by its console trace: the menu comes up, a tap starts the level, a drag and
// release fires a shot, the page's audio runs after the tap, the autoplay clears stage 1 with each
// haptic pulse reaching navigator.vibrate, and a reload opens the next level from the progress
// kept in IndexedDB. The game's log lines reach the console as console.log, and only its errors
// as console.error. Screenshots must show a picture, not a blank or one-colour canvas.
// Then, as an app: a hidden page holds the game still until a tap, a lost WebGL context is
// rebuilt and the game goes on, the console stays free of warnings and errors, and after one
// visit the game starts and plays with the network off.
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
    this.noisy = [];
    page.on('console', (message) => {
      const text = message.text();
      this.console.push(`${message.type()}: ${text}`);
      if (isNoisy(message.type(), text)) this.noisy.push(`${message.type()}: ${text}`);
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

// ---- the app checks: quiet console, held when hidden, lost context, offline ----

// The browser's own messages that the page cannot avoid, each named exactly: SDL's audio
// still plays through a ScriptProcessorNode.
const browserOwnMessages = [
  /^The ScriptProcessorNode is deprecated\. Use AudioWorkletNode instead\. \(https:\/\/bit\.ly\/audio-worklet\)$/,
];
function isNoisy(type, text) {
  if (type !== 'warning' && type !== 'error') return false;
  return !browserOwnMessages.some((known) => known.test(text));
}

// The game's frame count and time as its last frame published them.
const gameClock = (game) => game.page.evaluate(() => ({ frame: Module.gameFrame, time: Module.gameTime }));

// Hidden (as a tab switched away), then shown again: the game holds still meanwhile and after,
// its sound suspended, until a tap on its prompt; then it goes on from the frame it left.
async function checkHeldWhileHidden(game, summary) {
  const setVisibility = (state) => game.page.evaluate((hidden) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => hidden ? 'hidden' : 'visible' });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
  const from = game.trace.length;
  await setVisibility(true);
  const paused = await game.line('pause when hidden', (l) => l.kind === 'pause' && l.paused, from);
  const held = await gameClock(game);
  await game.page.waitForTimeout(1500);
  await setVisibility(false);
  await game.page.waitForTimeout(1500);
  const still = await gameClock(game);
  const audio = await game.page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
  if (still.frame !== held.frame || still.time !== held.time || held.frame !== paused.frame) {
    throw new Error(`the game moved while held: ${JSON.stringify({ paused: paused.frame, held, still })}`);
  }
  if (audio !== 'suspended') throw new Error(`the page's audio is ${audio} while the game is held`);
  summary.pausedShot = await game.shot('web_paused.png');
  const beforeTap = game.trace.length;
  await game.page.touchscreen.tap(360, 640);
  await game.line('a tap resumes', (l) => l.kind === 'pause' && !l.paused, beforeTap);
  await game.page.waitForTimeout(500);
  const after = await gameClock(game);
  if (!(after.frame > held.frame)) throw new Error(`no frame after the resuming tap: ${JSON.stringify(after)}`);
  const resumedAudio = await game.page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
  if (resumedAudio !== 'running') throw new Error(`the page's audio is ${resumedAudio} after the resuming tap`);
  summary.held = { frame: held.frame, heldMs: 3000, audio, resumedAt: after.frame, resumedAudio };
}

// The browser drops the WebGL context and later gives it back: the game keeps its frames
// going, rebuilds what it draws with and shows the scene again, with no reload.
async function checkContextLoss(game, summary) {
  const from = game.trace.length;
  await game.page.evaluate(() => {
    window.loseContext = document.getElementById('canvas').getContext('webgl2')
      .getExtension('WEBGL_lose_context');
    window.loseContext.loseContext();
  });
  await game.line('context lost', (l) => l.kind === 'log' && l.text.startsWith('graphics: the GL context was lost'), from);
  const lost = await gameClock(game);
  await game.page.waitForTimeout(1000);
  const restoredFrom = game.trace.length;
  await game.page.evaluate(() => window.loseContext.restoreContext());
  await game.line('context restored', (l) => l.kind === 'log' && l.text === 'graphics: the GL context is back; drawing again', restoredFrom);
  await game.page.waitForTimeout(1000);
  const after = await gameClock(game);
  if (!(after.frame > lost.frame)) throw new Error(`the game stopped with its context: ${JSON.stringify({ lost, after })}`);
  summary.contextShot = await game.shot('web_context_restored.png');
  summary.contextLoss = { lostAt: lost.frame, drawingAgainAt: after.frame };
}

// The service worker keeps the build: with the network off a reload still reaches the menu and a
// tap starts the level.
async function checkOffline(game, context, summary) {
  await game.page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((done) => navigator.serviceWorker.addEventListener('controllerchange', done, { once: true }));
    }
  });
  await context.setOffline(true);
  try {
    const opened = Date.now();
    await game.open('trace=1');
    await game.line('menu offline', isLog(menuLine));
    summary.offline = { menuMs: Date.now() - opened };
    summary.offline.firstFrameMs = Math.round(await game.page.evaluate(() => Module.firstFrameAt ?? NaN));
    await game.page.waitForTimeout(1000);
    const beforeTap = game.trace.length;
    await game.page.touchscreen.tap(360, 900);
    await game.line('offline tap starts the level', (l) => l.kind === 'event' &&
                    l.name === 'GameManager.LevelStartedEvent', beforeTap);
    summary.offline.shot = await game.shot('web_offline.png');
  } finally {
    await context.setOffline(false);
  }
}

// The manifest the page names, as a browser would install it.
async function checkManifest(game, summary) {
  const manifest = await game.page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    return (await fetch(link.href)).json();
  });
  const sizes = manifest.icons.map((icon) => icon.sizes);
  if (manifest.name !== 'Skydrop' || manifest.display !== 'standalone' ||
      manifest.orientation !== 'portrait' || !sizes.includes('192x192') || !sizes.includes('512x512')) {
    throw new Error(`the manifest is not an installable portrait app: ${JSON.stringify(manifest)}`);
  }
  summary.manifest = { name: manifest.name, display: manifest.display, icons: sizes };
}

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

  await checkHeldWhileHidden(game, summary);
  summary.checks.push('held while hidden, resumed by a tap');
  await checkContextLoss(game, summary);
  summary.checks.push('lost context rebuilt');

  // The autoplay clears stage 1 in a fresh store (the context's progress so far is wiped).
  await game.page.evaluate(() => new Promise((done) => {
    const request = indexedDB.deleteDatabase('/home/web_user/.local/share/skydrop');
    request.onsuccess = request.onerror = request.onblocked = () => done();
  }));
  const autoplayStarted = Date.now();
  await game.open('autoplay=1&levels=1&trace=1');
  await game.line('autoplay stage', (l) => l.kind === 'scene' && l.index > 0);
  // No one has touched this page yet, and a browser refuses to vibrate before that (with a
  // console warning): the first pulses are traced but none is asked of the phone. After a key
  // press (the player's first gesture here) every pulse is.
  await game.line('a haptic pulse', (l) => l.kind === 'haptic', 0, timeoutMs);
  const untouched = await game.page.evaluate(() => window.vibrations.length);
  await game.page.keyboard.press('KeyA');
  await game.page.waitForTimeout(300);
  const touched = await game.page.evaluate(() => ({ vibrated: window.vibrations.length, frame: Module.gameFrame }));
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
  const pulses = game.trace.filter((l) => l.kind === 'haptic');
  summary.haptics = {
    traced: pulses.length, vibratedUntouched: untouched,
    tracedAfterTouch: pulses.filter((l) => l.frame > touched.frame).length,
    vibratedAfterTouch: await game.page.evaluate(() => window.vibrations.length) - touched.vibrated,
  };
  if (untouched !== 0 || summary.haptics.tracedAfterTouch === 0 ||
      summary.haptics.tracedAfterTouch !== summary.haptics.vibratedAfterTouch) {
    throw new Error(`haptic pulses: ${JSON.stringify(summary.haptics)}`);
  }
  summary.checks.push('vibration only after a gesture');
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

  // Over all of the above (a level played by hand and one by the autoplay): no warning or error.
  if (game.noisy.length) throw new Error(`the console has warnings or errors: ${game.noisy.slice(0, 5).join(' | ')}`);
  summary.checks.push('quiet console');
  await checkManifest(game, summary);
  summary.checks.push('installable manifest');
  await checkOffline(game, context, summary);
  summary.checks.push('offline start plays');
  if (game.noisy.length) throw new Error(`the console has warnings or errors: ${game.noisy.slice(0, 5).join(' | ')}`);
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
