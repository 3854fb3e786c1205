// The browser page in headless Chromium, as a phone shows it (412 x 915 CSS pixels at a
// devicePixelRatio of 2.625, touch), served on 127.0.0.1:
//   node page_test.js --glassfall build/app/glassfall --scratch DIR [--page build-web/page]
//                     [--server build/server/glassfall-server] [--chromium /usr/bin/chromium]
//                     [--native-probe build/tests/raster_order_argb]
//                     [--page-probe build-web/page-build/raster_order/raster_order_page.js]
//                     [--only NAME]
// Each case has a time limit; the whole run ends within a few minutes whatever happens. Exit
// status 0 when every case passed. The page's recordings are kept in DIR for a look.
'use strict';

const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const here = __dirname;
const root = path.resolve(here, '..', '..');
const pageDir = path.resolve(args.page || path.join(root, 'build-web', 'page'));
const glassfall = path.resolve(args.glassfall || path.join(root, 'build', 'app', 'glassfall'));
const scratch = path.resolve(args.scratch || path.join(root, 'build-web', 'page-test'));
const chromiumPath = args.chromium || '/usr/bin/chromium';
const scoreServer = path.resolve(args.server || path.join(path.dirname(glassfall), '..', 'server', 'glassfall-server'));
// The rasteriser's probe built for the desktop and as the page builds it (tests/raster_order).
const nativeProbe = path.resolve(args['native-probe'] || path.join(path.dirname(glassfall), '..', 'tests', 'raster_order_argb'));
const pageProbe = path.resolve(args['page-probe'] || path.join(pageDir, '..', 'page-build', 'raster_order', 'raster_order_page.js'));
const modules = args.modules || path.join(root, 'build-web', 'npm', 'node_modules');
const puppeteer = require(path.join(modules, 'puppeteer-core'));

const PHONE = {
  viewport: { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) AppleWebKit/537.36 (KHTML, like Gecko) Mobile',
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(what + ': no answer in ' + ms + ' ms')), ms); }),
  ]).finally(() => clearTimeout(timer));
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'tools', 'web', 'serve.py'), '--dir', pageDir, '--port', '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ server, url: m[0] });
    });
    server.on('exit', (code) => reject(new Error('the server ended with status ' + code)));
  });
}

// glassfall-server on 127.0.0.1 in a folder of its own, as the unprivileged user "nobody" when
// run as root (tests/hostile/unprivileged.sh), with the game beside it to replay the games,
// allowing `origin` (the page's) to use it from the browser; on a free port, or on `port`.
async function startScoreServer(origin, port = 0) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'glassfall-page-server-'));
  const proc = spawn('bash', [path.join(root, 'tests', 'hostile', 'unprivileged.sh'), dir, '--copy', glassfall, '--',
    scoreServer, '--listen', '127.0.0.1:' + port, '--port-file', 'port', '--data-dir', 'board', '--workers', '1',
    '--game-exe', path.join(dir, 'glassfall'), '--allow-origin', origin], { stdio: ['ignore', 'ignore', 'inherit'] });
  let ended = null;
  proc.on('exit', (code) => { ended = code; });
  const stop = () => {
    if (ended === null) proc.kill('SIGTERM');
    fs.rmSync(dir, { recursive: true, force: true });
  };
  const end = Date.now() + 20000;
  while (Date.now() < end && ended === null) {
    try {
      const port = parseInt(fs.readFileSync(path.join(dir, 'port'), 'utf8'), 10);
      const r = await fetch('http://127.0.0.1:' + port + '/v1/health');
      if (r.status === 200) return { url: 'http://127.0.0.1:' + port, dir, stop };
    } catch (e) { /* not yet */ }
    await sleep(100);
  }
  stop();
  throw new Error('glassfall-server did not start (status ' + ended + ')');
}

// A port on 127.0.0.1 that nothing serves now.
function freePort() {
  return new Promise((resolve) => {
    const s = require('net').createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// The games the score server holds, oldest first: [claimed, state, reached] each.
function serverGames(server) {
  const q = spawnSync('sqlite3', [path.join(server.dir, 'board', 'board.db'), 'SELECT claimed, state, reached FROM games ORDER BY id'], { encoding: 'utf8' });
  return q.stdout && q.stdout.trim() ? q.stdout.trim().split('\n').map((l) => l.split('|')) : [];
}

// Waits until the server's first game has its verdict, and answers it.
async function firstVerdict(server, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const games = serverGames(server);
    if (games.length && games[0][1] !== 'queued' && games[0][1] !== 'working') return games[0];
    await sleep(500);
  }
  throw new Error('no game reached the server in ' + ms / 1000 + ' s');
}

// A page on a phone, with its own fresh profile unless one is given.
async function openPhone(browser, url) {
  const page = await browser.newPage();
  await page.emulate(PHONE);
  page.on('pageerror', (e) => console.log('  page error: ' + e.message));
  await page.evaluateOnNewDocument(() => {
    window.gfDownloads = [];
    window.addEventListener('DOMContentLoaded', () => {
      Module.gfDownloaded = (name, bytes) => window.gfDownloads.push({ name, bytes: Array.from(bytes.slice(0, 4)), size: bytes.length });
    });
  });
  await page.goto(url, { waitUntil: 'load', timeout: 20000 });
  await waitReady(page);
  return page;
}

async function waitReady(page) {
  await page.waitForFunction('window.Module && Module.gfReady && Module.gfFrames > 10', { timeout: 20000 });
}

const read = (page, p) => page.evaluate((p) => Module.gfRead(p), p);
async function waitValue(page, p, want, ms = 8000) {
  const end = Date.now() + ms;
  let v;
  while (Date.now() < end) {
    v = await read(page, p);
    if (JSON.stringify(v) === JSON.stringify(want)) return v;
    await sleep(100);
  }
  throw new Error(p + ' is ' + JSON.stringify(v) + ', not ' + JSON.stringify(want));
}

// A point given as fractions of the canvas, in CSS pixels of the page.
async function at(page, fx, fy) {
  const r = await page.evaluate(() => {
    const b = Module.canvas.getBoundingClientRect();
    return { x: b.left, y: b.top, w: b.width, h: b.height };
  });
  return { x: r.x + fx * r.w, y: r.y + fy * r.h };
}
async function tap(page, fx, fy) {
  const p = await at(page, fx, fy);
  await page.touchscreen.tap(p.x, p.y);
  await sleep(150);
}
async function drag(page, fx0, fx1, fy, steps = 20) {
  const a = await at(page, fx0, fy), b = await at(page, fx1, fy);
  await page.touchscreen.touchStart(a.x, a.y);
  for (let i = 1; i <= steps; i++) {
    await page.touchscreen.touchMove(a.x + (b.x - a.x) * i / steps, a.y);
    await sleep(16);
  }
  await page.touchscreen.touchEnd();
  await sleep(100);
}

// Colour figures of the canvas's picture in a box of fractions: the share of pixels near a
// colour, and the mean brightness.
async function canvasFigures(page, box, colour) {
  return page.evaluate((box, colour) => {
    const c = Module.canvas;
    const ctx = c.getContext('2d');
    const x = Math.round(box[0] * c.width), y = Math.round(box[1] * c.height);
    const w = Math.round((box[2] - box[0]) * c.width), h = Math.round((box[3] - box[1]) * c.height);
    const d = ctx.getImageData(x, y, w, h).data;
    let near = 0, light = 0;
    for (let i = 0; i < d.length; i += 4) {
      if (Math.abs(d[i] - colour[0]) + Math.abs(d[i + 1] - colour[1]) + Math.abs(d[i + 2] - colour[2]) < 60) near++;
      light += (d[i] + d[i + 1] + d[i + 2]) / 3;
    }
    return { near: near / (d.length / 4), light: light / (d.length / 4) };
  }, box, colour);
}

const PLAY = [0.5, 0.473];  // the Play button on the main menu at this screen's shape
const TROPHY = [0.81, 0.655];  // the Leaderboard button on the main menu
const ONLINE_SEED = 9;  // the bot plays the game's start; the player ends it (playForABest)
const BUTTON_BLUE = [62, 90, 222];

async function startGame(page) {
  await waitValue(page, 'Game_manager.gamestarted', true, 10000);
  await tap(page, PLAY[0], PLAY[1]);
  await waitValue(page, 'Game_manager.gameplay', true);
}

// With ?autoplay: the bot plays until the game has a score of `least`, then the player takes
// over and parks the paddle by the wall until the ball falls. Answers the best the game over
// stored.
async function playForABest(page, least = 3, ms = 60000) {
  const end = Date.now() + ms;
  while ((await read(page, 'scoreCount._scoreCount')) < least)
    if (Date.now() > end) throw new Error('the bot made no score of ' + least + ' in ' + ms + ' ms');
    else await sleep(200);
  await page.evaluate(() => Module.gfHandOver());
  const lost = () => read(page, 'object.Gameover.active');
  while (!(await lost())) {
    if (Date.now() > end) throw new Error('the ball did not fall in ' + ms + ' ms');
    // The paddle parked at the left wall, out of the ball's way; a ball at rest on the paddle
    // waits for a throw.
    const v = await read(page, 'object.ball.Rigidbody2D.velocity');
    if (v && Math.abs(v.x) + Math.abs(v.y) < 0.01) await tap(page, 0.5, 0.6);
    else if ((await read(page, 'object.stick.position')).x > -1.5) await drag(page, 0.6, 0.02, 0.8, 6);
    else await sleep(100);
  }
  await sleep(500);
  const best = await read(page, 'setting.HighScore');
  if (!(best >= least)) throw new Error('the game ended with a best of ' + best + ', not ' + least + ' or more');
  return best;
}

// The leaderboard opened from the main menu shows, on its "Global" tab, the verified `claimed`
// as the player's own first row, with nothing waiting to send.
async function globalTabShows(again, claimed, shot) {
  await waitValue(again, 'Game_manager.gamestarted', true, 10000);
  await sleep(500);
  let board = null;
  const until = Date.now() + 10000;
  while (Date.now() < until) {
    // The first press may sign in; the next opens the board.
    if (!(board && board.open)) await tap(again, TROPHY[0], TROPHY[1]);
    board = await again.evaluate(() => Module.gfGlobalBoard());
    if (board && board.open && board.reachable && board.top.length) break;
    await sleep(300);
  }
  await again.screenshot({ path: path.join(scratch, shot) });
  if (!board) throw new Error('the page kept no server address');
  if (!board.open) throw new Error('the trophy did not open the leaderboard');
  if (!board.reachable) throw new Error('the Global tab says the server cannot be reached');
  const own = board.top.find((r) => r.own);
  if (!own || String(own.score) !== claimed || !own.verified || own.rank !== 1) {
    throw new Error('the Global tab shows ' + JSON.stringify(board.top) + ', not the verified ' + claimed);
  }
  if (board.waiting !== 0) throw new Error('waiting to send: ' + board.waiting);
}

// A game played to its end in the page, then the board on a second visit, takes longer.
const LIMITS = { online: 180000, queued: 180000 };

const cases = {
  // The page fills the phone's screen at its full density and shows the main menu.
  async menu(browser, url) {
    const page = await openPhone(browser, url);
    const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    if (Math.abs(size[0] - 1082) > 2 || Math.abs(size[1] - 2402) > 2) throw new Error('the canvas is ' + size + ' pixels, not the screen\'s 1082 x 2402');
    await waitValue(page, 'Game_manager.gamestarted', true, 10000);
    if (await read(page, 'Game_manager.gameplay')) throw new Error('a game runs before Play');
    const play = await canvasFigures(page, [0.3, 0.44, 0.7, 0.5], BUTTON_BLUE);
    const sky = await canvasFigures(page, [0.1, 0.85, 0.9, 0.95], BUTTON_BLUE);
    if (play.near < 0.3) throw new Error('no blue Play button in the middle (' + play.near.toFixed(2) + ')');
    if (sky.near > 0.05 || sky.light > 60) throw new Error('the bottom of the menu is not the dark backdrop');
    const shot = path.join(scratch, 'menu.png');
    await page.screenshot({ path: shot });
    await page.close();
  },

  // The canvas shows exactly the picture drawn last, after seconds of play in which only the
  // parts that changed from frame to frame were put into it.
  async frames(browser, url) {
    const page = await openPhone(browser, url + '?ads=none');
    await startGame(page);
    await sleep(300);
    await tap(page, 0.5, 0.6);
    for (const [a, b] of [[0.5, 0.8], [0.8, 0.2], [0.2, 0.6]]) await drag(page, a, b, 0.8);
    await sleep(1000);
    const r = await page.evaluate(() => {
      const f = new Int32Array(Module.HEAPU8.buffer, Module.ccall('gf_page_frame', 'number', [], []), 5);
      const [at, w, h, pitch, rgba] = f;
      const red = rgba ? 0 : 2, blue = rgba ? 2 : 0;  // the bytes of a pixel word
      const c = Module.canvas;
      if (w !== c.width || h !== c.height) return { size: [w, h, c.width, c.height] };
      const shown = c.getContext('2d').getImageData(0, 0, w, h).data;
      const drawn = Module.HEAPU8;
      let differ = 0, first = null;
      for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++) {
          const s = (y * w + x) * 4, d = at + y * pitch + x * 4;
          if (shown[s] !== drawn[d + red] || shown[s + 1] !== drawn[d + 1] || shown[s + 2] !== drawn[d + blue]) {
            differ++;
            if (!first) first = [x, y];
          }
        }
      return { differ, first, frame: Module.gfRead('world.frame') };
    });
    if (r.size) throw new Error('the drawn picture is ' + r.size.slice(0, 2) + ', the canvas ' + r.size.slice(2));
    if (!(r.frame > 120)) throw new Error('only ' + r.frame + ' frames were played');
    if (r.differ !== 0) throw new Error(r.differ + ' pixels of the canvas differ from the picture drawn, the first at ' + r.first);
    await page.screenshot({ path: path.join(scratch, 'frames.png') });
    await page.close();
  },

  // The page's rasteriser (wasm, its SIMD and its channel order) draws the same picture as the
  // desktop's: the probe of tests/raster_order built both ways writes the same bytes.
  async raster() {
    for (const f of [nativeProbe, pageProbe])
      if (!fs.existsSync(f)) throw new Error(f + ' is missing: build the desktop with -DGF_TESTS=ON and the page');
    const desktop = path.join(scratch, 'raster_desktop.rgb'), page = path.join(scratch, 'raster_page.rgb');
    const a = spawnSync(nativeProbe, [desktop], { encoding: 'utf8', timeout: 30000 });
    if (a.status !== 0) throw new Error('the desktop probe failed: ' + a.stderr);
    const b = spawnSync(process.execPath, [pageProbe, page, '--same', desktop], { encoding: 'utf8', timeout: 60000 });
    if (b.status !== 0) throw new Error('the page draws another picture: ' + (b.stderr || b.stdout || 'status ' + b.status));
  },

  // Turned on its side and back, the page follows: the canvas takes the new shape at the
  // screen's density, the picture is drawn again and the game goes on.
  async rotate(browser, url) {
    const page = await openPhone(browser, url);
    await startGame(page);
    const turn = async (w, h) => {
      await page.setViewport({ ...PHONE.viewport, width: w, height: h });
      await page.waitForFunction((w, h) => Math.abs(Module.canvas.width - w * 2.625) <= 2 && Math.abs(Module.canvas.height - h * 2.625) <= 2,
        { timeout: 5000 }, w, h);
      const frame = await read(page, 'world.frame');
      await sleep(300);
      if (!((await read(page, 'world.frame')) > frame)) throw new Error('the game stopped after turning to ' + w + ' x ' + h);
    };
    await turn(915, 412);
    const wide = await canvasFigures(page, [0, 0, 1, 1], BUTTON_BLUE);
    if (wide.light < 5) throw new Error('nothing drawn on its side');
    await turn(412, 915);
    if (!(await read(page, 'Game_manager.gameplay'))) throw new Error('the game ended on turning');
    await page.close();
  },

  // Tap Play, tap to throw, drag: the ball flies and the paddle follows the finger. A second
  // finger put down while the first drags changes nothing.
  async play(browser, url) {
    const page = await openPhone(browser, url);
    await startGame(page);
    await sleep(500);
    const ball0 = await read(page, 'object.ball.position');
    await tap(page, 0.5, 0.6);
    await sleep(400);
    const ball1 = await read(page, 'object.ball.position');
    if (!(ball1.y > ball0.y + 0.5)) throw new Error('the tap did not throw the ball: ' + JSON.stringify([ball0, ball1]));
    const before = await read(page, 'object.stick.position');
    await drag(page, 0.5, 0.85, 0.8);
    const after = await read(page, 'object.stick.position');
    if (!(after.x > before.x + 0.3)) throw new Error('the paddle did not follow the drag: ' + JSON.stringify([before, after]));
    // Two fingers: the second one is ignored.
    const a = await at(page, 0.7, 0.8), b = await at(page, 0.2, 0.8);
    const client = await page.target().createCDPSession();
    const touch = (type, points) => client.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    const s0 = await read(page, 'object.stick.position');
    await touch('touchStart', [{ x: a.x, y: a.y, id: 1 }]);
    await sleep(50);
    await touch('touchStart', [{ x: a.x, y: a.y, id: 1 }, { x: b.x, y: b.y, id: 2 }]);
    for (let i = 1; i <= 10; i++) {
      await touch('touchMove', [{ x: a.x, y: a.y, id: 1 }, { x: b.x - i * 5, y: b.y, id: 2 }]);
      await sleep(16);
    }
    await touch('touchEnd', []);
    await sleep(100);
    const s1 = await read(page, 'object.stick.position');
    if (Math.abs(s1.x - s0.x) > 0.05) throw new Error('a second finger moved the paddle: ' + JSON.stringify([s0, s1]));
    await page.close();
  },

  // C on a keyboard downloads the picture as a JPEG, and it shows the game.
  async screenshot(browser, url) {
    const page = await openPhone(browser, url);
    await waitValue(page, 'Game_manager.gamestarted', true, 10000);
    await page.keyboard.down('c');
    await sleep(300);
    await page.keyboard.up('c');
    await page.waitForFunction('window.gfDownloads.length > 0', { timeout: 5000 });
    const shots = await page.evaluate(() => window.gfDownloads);
    if (shots.length !== 1) throw new Error(shots.length + ' downloads for one press of C');
    const s = shots[0];
    if (!/^Demo\d+\.jpeg$/.test(s.name) || s.bytes[0] !== 0xff || s.bytes[1] !== 0xd8 || s.size < 20000)
      throw new Error('not a JPEG of the screen: ' + JSON.stringify(s));
    await page.close();
  },

  // A best score and a colour bought in the shop survive a reload (IndexedDB). The best is
  // played for: the bot plays a short game until it has a score, the player takes over and lets
  // the ball fall, and the game over keeps the best. The stars for the purchase are put in the
  // store; the purchase is made with taps as a player makes it.
  async progress(browser, url) {
    const page = await openPhone(browser, url + '?autoplay&ads=none&seed=4');
    const best = await playForABest(page);
    await waitValue(page, 'setting.HighScore', best, 4000);
    await sleep(1500);  // a frame commits, the store is written
    await page.goto(url, { waitUntil: 'load' });  // the same page, without the bot
    await waitReady(page);
    if ((await read(page, 'setting.HighScore')) !== best) throw new Error('the best of ' + best + ' is lost on a reload');
    await waitValue(page, 'Game_manager.gamestarted', true, 10000);
    if (!(await page.evaluate((k, v) => Module.gfWrite(k, v), 'setting.Point', 50))) throw new Error('cannot set the stars');
    await sleep(300);
    await tap(page, 0.5, 0.66);    // Shop
    await sleep(700);
    await tap(page, 0.378, 0.30);  // Ruby, 20 stars
    await sleep(700);
    await tap(page, 0.5, 0.529);   // Buy
    await waitValue(page, 'setting.Bool30', 1, 4000);
    await waitValue(page, 'setting.Point', 30, 2000);
    await sleep(1500);
    await page.reload({ waitUntil: 'load' });
    await waitReady(page);
    for (const [k, v] of [['setting.HighScore', best], ['setting.Point', 30], ['setting.Bool30', 1]]) {
      const got = await read(page, k);
      if (got !== v) throw new Error(k + ' is ' + got + ' after a reload, not ' + v);
    }
    const note = await page.evaluate(() => document.getElementById('note').hidden);
    if (!note) throw new Error('the storage line shows although storage works');
    await page.close();
  },

  // A browser that refuses storage: one line says progress is not kept, and the game plays.
  async refused(browser, url) {
    const page = await browser.newPage();
    await page.emulate(PHONE);
    await page.evaluateOnNewDocument(() => Object.defineProperty(window, 'indexedDB', { get: () => undefined }));
    await page.goto(url, { waitUntil: 'load', timeout: 20000 });
    await waitReady(page);
    const note = await page.evaluate(() => ({ hidden: document.getElementById('note').hidden, text: document.getElementById('note').textContent }));
    if (note.hidden || !/not keeping your progress/.test(note.text)) throw new Error('no line about storage: ' + JSON.stringify(note));
    await startGame(page);
    await page.close();
  },

  // A second visit works with the network off: the service worker has the page and the game.
  async offline(browser, url) {
    const page = await openPhone(browser, url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(async () => {
      const keys = await caches.keys();
      for (const k of keys) if ((await (await caches.open(k)).keys()).length >= 10) return true;
      return false;
    }, { timeout: 15000, polling: 200 });
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    await waitReady(page);
    await waitValue(page, 'Game_manager.gamestarted', true, 10000);
    const installable = await page.evaluate(async () => {
      const m = await (await fetch('manifest.webmanifest')).json();
      return m.display === 'standalone' && m.icons.some((i) => i.sizes === '512x512') && !!navigator.serviceWorker.controller;
    });
    if (!installable) throw new Error('no manifest or no controlling service worker offline');
    await page.setOfflineMode(false);
    await page.close();
  },

  // Hiding the tab during a game pauses it with the pause pop-up, as losing the focus does.
  async hidden(browser, url) {
    const page = await openPhone(browser, url);
    await startGame(page);
    await sleep(300);
    await tap(page, 0.5, 0.6);
    await sleep(300);
    if (await read(page, 'Game_manager.pausepop.activeInHierarchy')) throw new Error('paused before hiding');
    const setHidden = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await sleep(300);
    await setHidden(false);
    await waitValue(page, 'Game_manager.pausepop.activeInHierarchy', true, 3000);
    await waitValue(page, 'world.timeScale', 0, 3000);
    await page.close();
  },

  // The score server behind the page's leaderboard: ?server=URL makes the page post to it (the
  // server allows the page's origin); the bot plays a game in the page, the server replays its
  // log and verifies the score the page posted, and the leaderboard's "Global" tab shows it on
  // the next visit, which keeps the address without the query.
  async online(browser, url) {
    const origin = new URL(url).origin;
    const server = await startScoreServer(origin);
    try {
      const page = await openPhone(browser, url + '?autoplay&ads=none&seed=' + ONLINE_SEED + '&server=' + encodeURIComponent(server.url));
      // The bot scores, the player takes over and loses; until the server has its verdict.
      await playForABest(page);
      const [claimed, state, reached] = await firstVerdict(server, 100000);
      if (state !== 'verified' || claimed !== reached || !(parseInt(claimed, 10) > 0)) throw new Error('the page\'s game of ' + claimed + ' is ' + state + ' (the replay reached ' + reached + ')');
      const events = spawnSync('sqlite3', [path.join(server.dir, 'board', 'board.db'), "SELECT COUNT(*) FROM events WHERE name = 'Score'"], { encoding: 'utf8' });
      if (!(parseInt(events.stdout, 10) >= 1)) throw new Error('the game\'s analytics events did not reach the server');
      await page.close();

      // The next visit: no query, the address is kept; the trophy opens the board on "Global".
      const again = await openPhone(browser, url);
      await globalTabShows(again, claimed, 'global-board.png');
      await again.close();
    } finally {
      server.stop();
    }
  },

  // A game that ends while the server is down waits in the page's store: the Global tab says
  // "waiting to send: 1" and that the server cannot be reached; the page is closed, the server
  // comes up, and the next visit sends the game, which is verified and shows on the Global tab.
  async queued(browser, url) {
    const port = await freePort();
    const serverUrl = 'http://127.0.0.1:' + port;
    const page = await openPhone(browser, url + '?autoplay&ads=none&seed=' + ONLINE_SEED + '&server=' + encodeURIComponent(serverUrl));
    await playForABest(page);
    let board = null;
    const end = Date.now() + 100000;
    while (Date.now() < end && !(board && board.waiting >= 1)) {
      await sleep(500);
      board = await page.evaluate(() => Module.gfGlobalBoard());
    }
    if (!board || board.waiting < 1) throw new Error('no game is waiting to send: ' + JSON.stringify(board));
    if (board.reachable) throw new Error('the board says a stopped server is reachable');
    // The store is written every few seconds and when the page goes; once more to be sure.
    await page.evaluate(() => Module.gfFlushStorage());
    await sleep(2000);
    await page.close();
    const server = await startScoreServer(new URL(url).origin, port);
    try {
      const again = await openPhone(browser, url);
      const [claimed, state, reached] = await firstVerdict(server, 30000);
      if (state !== 'verified' || claimed !== reached || !(parseInt(claimed, 10) > 0)) throw new Error('the page\'s game of ' + claimed + ' is ' + state + ' (the replay reached ' + reached + ')');
      if (serverGames(server).length !== 1) throw new Error('the server holds ' + JSON.stringify(serverGames(server)));
      await globalTabShows(again, claimed, 'global-board-queued.png');
      await again.close();
    } finally {
      server.stop();
    }
  },

  // Games played in the page replay natively to the same end (their expect lines): three of
  // them, of different seeds, lengths and drags.
  async replay(browser, url) {
    for (const [seed, seconds] of [[5, 4], [6, 10], [7, 20]]) {
      const page = await openPhone(browser, url + '?seed=' + seed);
      await startGame(page);
      await sleep(400);
      await tap(page, 0.5, 0.6);
      let s = seed;
      const rnd = () => (s = (s * 1103515245 + 12345) % 2147483648) / 2147483648;
      const end = Date.now() + seconds * 1000;
      while (Date.now() < end) {
        await drag(page, 0.15 + 0.7 * rnd(), 0.15 + 0.7 * rnd(), 0.7 + 0.2 * rnd(), 6 + Math.floor(10 * rnd()));
        await sleep(300 * rnd());
      }
      const text = await page.evaluate(() => Module.gfRecording());
      await page.close();
      const file = path.join(scratch, 'page-game-' + seed + '.scn');
      fs.writeFileSync(file, text);
      if (!/^expect world\.frame/m.test(text)) throw new Error('the recording has no expectations');
      const run = spawnSync(glassfall, ['--headless', '--scenario', file], { encoding: 'utf8', timeout: 60000 });
      if (run.status !== 0) throw new Error(file + ' replays natively with status ' + run.status + ':\n' + run.stdout + run.stderr);
    }
  },
};

// More cases, one file of tests/web/cases/ each: a file exports a function that takes these
// helpers and answers its cases by name.
const helpers = {
  PHONE, PLAY, sleep, withTimeout, openPhone, waitReady, read, waitValue, at, tap, drag, canvasFigures,
  startGame, playForABest, scratch, glassfall, root,
};
const caseDir = path.join(here, 'cases');
if (fs.existsSync(caseDir))
  for (const f of fs.readdirSync(caseDir).filter((f) => f.endsWith('.js')).sort())
    Object.assign(cases, require(path.join(caseDir, f))(helpers));

async function main() {
  fs.mkdirSync(scratch, { recursive: true });
  const { server, url } = await startServer();
  let failed = 0;
  const names = args.only ? args.only.split(',') : Object.keys(cases);
  try {
    for (const name of names) {
      // A browser of its own for each case: a fresh profile, so no case sees another's store.
      const profile = fs.mkdtempSync(path.join(scratch, 'profile-'));
      const browser = await puppeteer.launch({
        executablePath: chromiumPath,
        headless: true,
        userDataDir: profile,
        args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--mute-audio'],
      });
      const start = Date.now();
      try {
        await withTimeout(cases[name](browser, url), LIMITS[name] || 90000, name);
        console.log('ok   ' + name + ' (' + (Date.now() - start) + ' ms)');
      } catch (e) {
        failed++;
        console.log('FAIL ' + name + ': ' + e.message);
      } finally {
        await withTimeout(browser.close(), 10000, 'closing the browser').catch(() => browser.process() && browser.process().kill('SIGKILL'));
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }
  } finally {
    server.kill();
  }
  console.log(failed ? failed + ' of ' + names.length + ' page tests failed' : 'all ' + names.length + ' page tests passed');
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.log('page tests: ' + e.message); process.exit(1); });
