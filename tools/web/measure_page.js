// Measures the browser page in headless Chromium as a phone shows it (412 x 915 at 2.625):
//   node tools/web/measure_page.js [--what size,start,frames,memory] [--minutes 30]
//                                  [--page build-web/page] [--chromium /usr/bin/chromium]
//   size    the wasm, script and data gzip-compressed (level 9), each and together
//   start   navigation to the first frame shown, median of 10 cold loads (a fresh profile
//           each) and of 10 warm ones (one profile, the service worker and caches filled)
//   frames  the page's own pass times (simulation, drawing and showing of one frame) over 600
//           frames of the bot playing a full wave: median and p99 in ms, in all and per part,
//           the shares of the picture drawn again and put into the canvas, the slowest passes
//   memory  the wasm heap while the bot plays (?autoplay), sampled every 30 s for --minutes
// A measuring script, not a test: it prints figures and judges nothing.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const os = require('os');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const root = path.resolve(__dirname, '..', '..');
const pageDir = path.resolve(args.page || path.join(root, 'build-web', 'page'));
const chromium = args.chromium || '/usr/bin/chromium';
const puppeteer = require(path.join(args.modules || path.join(root, 'build-web', 'npm', 'node_modules'), 'puppeteer-core'));
const what = (args.what || 'size,start,frames,memory').split(',');
const minutes = Number(args.minutes || 30);
const PHONE = {
  viewport: { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) AppleWebKit/537.36 (KHTML, like Gecko) Mobile',
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const quantile = (v, q) => { const s = [...v].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(q * s.length))]; };

function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'tools', 'web', 'serve.py'), '--dir', pageDir, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    server.stdout.on('data', (d) => { out += d; const m = out.match(/http:\/\/127\.0\.0\.1:\d+\//); if (m) resolve({ server, url: m[0] }); });
    server.on('exit', (c) => reject(new Error('server ended with ' + c)));
  });
}

async function launch(profile) {
  return puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args: ['--no-sandbox', '--no-first-run', '--mute-audio'] });
}

async function firstFrame(browser, url) {
  const page = await browser.newPage();
  await page.emulate(PHONE);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction('window.Module && Module.gfFirstPresentAt > 0', { timeout: 20000, polling: 10 });
  const ms = await page.evaluate(() => Module.gfFirstPresentAt);
  return { page, ms };
}

function size() {
  let total = 0;
  for (const f of ['glassfall.wasm', 'glassfall.js', 'glassfall.data', 'index.html', 'page.js', 'page.css', 'sw.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png']) {
    const raw = fs.readFileSync(path.join(pageDir, f));
    const gz = zlib.gzipSync(raw, { level: 9 }).length;
    total += gz;
    console.log('size  ' + f.padEnd(22) + (raw.length / 1024).toFixed(0).padStart(6) + ' KB, gzip ' + (gz / 1024).toFixed(0).padStart(5) + ' KB');
  }
  console.log('size  all together gzip ' + (total / 1048576).toFixed(2) + ' MB');
}

async function start(url) {
  const cold = [];
  for (let i = 0; i < 10; i++) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gf-measure-'));
    const browser = await launch(profile);
    cold.push((await firstFrame(browser, url)).ms);
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gf-measure-'));
  const browser = await launch(profile);
  const first = await firstFrame(browser, url);
  await first.page.evaluate(() => navigator.serviceWorker.ready);
  await sleep(2000);  // the service worker fills its cache
  await first.page.close();
  const warm = [];
  for (let i = 0; i < 10; i++) {
    const r = await firstFrame(browser, url);
    warm.push(r.ms);
    await r.page.close();
  }
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
  console.log('start cold ms: ' + cold.map((v) => v.toFixed(0)).join(' ') + '  median ' + median(cold).toFixed(0));
  console.log('start warm ms: ' + warm.map((v) => v.toFixed(0)).join(' ') + '  median ' + median(warm).toFixed(0));
}

async function frames(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gf-measure-'));
  const browser = await launch(profile);
  const { page } = await firstFrame(browser, url + '?autoplay');
  await sleep(25000);  // the waves fill the field
  const times = JSON.parse(await page.evaluate(() => Module.ccall('gf_page_pass_times', 'string', [], [])));
  console.log('frames ' + times.pass.length + ' passes with a frame: median ' + median(times.pass).toFixed(2) + ' ms, p99 ' + quantile(times.pass, 0.99).toFixed(2) + ' ms');
  for (const part of ['step', 'draw', 'present'])
    console.log('frames   ' + part.padEnd(8) + 'median ' + median(times[part]).toFixed(2) + ' ms, p99 ' + quantile(times[part], 0.99).toFixed(2) + ' ms');
  const pct = (v) => (100 * v).toFixed(1) + ' %';
  if (!times.drawnAgain) times.drawnAgain = times.put = times.pass.map(() => NaN);  // an older page
  console.log('frames   drawn again: median ' + pct(median(times.drawnAgain)) + ', p99 ' + pct(quantile(times.drawnAgain, 0.99)) +
              ', whole ' + times.drawnAgain.filter((v) => v >= 1).length + ' of ' + times.pass.length +
              '; put into the canvas: median ' + pct(median(times.put)) + ', p99 ' + pct(quantile(times.put, 0.99)));
  // The slowest passes, where the p99 comes from.
  const slow = times.pass.map((ms, i) => i).sort((a, b) => times.pass[b] - times.pass[a]).slice(0, Math.ceil(times.pass.length / 100));
  for (const i of slow)
    console.log('frames   slow pass ' + String(i).padStart(3) + ': ' + times.pass[i].toFixed(2) + ' ms (step ' + times.step[i].toFixed(2) + ', draw ' + times.draw[i].toFixed(2) +
                ', present ' + times.present[i].toFixed(2) + '), drawn again ' + pct(times.drawnAgain[i]) + ', put ' + pct(times.put[i]));
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

async function memory(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gf-measure-'));
  const browser = await launch(profile);
  const { page } = await firstFrame(browser, url + '?autoplay');
  const t0 = Date.now();
  for (;;) {
    const m = await page.evaluate(() => ({ heap: Module.HEAPU8.length, frame: Module.gfRead('world.frame'), objects: Module.gfRead('world.objects') }));
    console.log('memory ' + ((Date.now() - t0) / 60000).toFixed(1) + ' min: wasm heap ' + (m.heap / 1048576).toFixed(1) + ' MB, frame ' + m.frame + ', objects ' + m.objects);
    if (Date.now() - t0 >= minutes * 60000) break;
    await sleep(30000);
  }
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

(async () => {
  const { server, url } = await serve();
  try {
    if (what.includes('size')) size();
    if (what.includes('start')) await start(url);
    if (what.includes('frames')) await frames(url);
    if (what.includes('memory')) await memory(url);
  } finally {
    server.kill();
  }
})().catch((e) => { console.log('measure: ' + e.message); process.exit(1); });
