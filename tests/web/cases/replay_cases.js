// Recordings both ways between the page and the native build: native games replayed in the page
// (?replay), page games with turns of the phone and with the time after a loss replayed
// natively, and two tabs of the page on one store.
'use strict';

const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

module.exports = (h) => {
  const native = (args, env = {}) =>
    spawnSync(h.glassfall, args, { encoding: 'utf8', timeout: 60000, env: { ...process.env, ...env } });
  const replayNatively = (file) => native(['--headless', '--scenario', file]);
  const replayInPage = (page, text) => page.evaluate((t) => Module.gfReplay(t), text);

  // The canvas at a new size of the viewport, at the screen's density.
  async function turn(page, width, height) {
    await page.setViewport({ ...h.PHONE.viewport, width, height });
    await page.waitForFunction((w, hh) => Math.abs(Module.canvas.width - w * 2.625) <= 2 && Math.abs(Module.canvas.height - hh * 2.625) <= 2,
      { timeout: 5000 }, width, height);
    await h.sleep(300);
  }

  // A page game, its recording written to the scratch folder and replayed natively.
  async function recordAndReplay(page, name) {
    const text = await page.evaluate(() => Module.gfRecording());
    const file = path.join(h.scratch, name);
    fs.writeFileSync(file, text);
    if (!/^expect world\.frame/m.test(text)) throw new Error(name + ' has no expectations');
    const run = replayNatively(file);
    if (run.status !== 0) throw new Error(file + ' replays natively with status ' + run.status + ':\n' + run.stdout + run.stderr);
    return { text, file };
  }

  return {
    // Games recorded natively replay in the page to the same end, their expect lines passing:
    // the bot's games headless (the desktop's 9:16 screen and a phone's 9:20, power-ups drawn
    // from the seed, an idle player's lost game with the continue offer), and a window game
    // turned on its side and stood up taller. A recording whose end was changed fails there.
    async native_replay(browser, url) {
      const dir = path.join(h.scratch, 'native');
      fs.rmSync(dir, { recursive: true, force: true });
      fs.mkdirSync(dir, { recursive: true });
      const games = [
        ['bot-11.scn', ['--headless', '--autoplay', '--minutes', '0.5', '--seed', '11', '--ads', 'none']],
        ['bot-3-phone.scn', ['--headless', '--autoplay', '--minutes', '0.75', '--seed', '3', '--screen', '1082x2402']],
        ['idle-5-lost.scn', ['--headless', '--autoplay', '--idle', '--games', '1', '--minutes', '2', '--seed', '5']],
        ['window-turned.scn', ['--width', '540', '--height', '960', '--data-dir', path.join(dir, 'data'),
          '--feed', path.join(h.root, 'tests', 'window', 'turned_game.feed')],
        { SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }],
      ];
      const texts = {};
      for (const [name, args, env] of games) {
        const file = path.join(dir, name);
        const made = native([...args, '--record', file], env);
        if (made.status !== 0) throw new Error('recording ' + name + ' natively: status ' + made.status + '\n' + made.stderr);
        texts[name] = fs.readFileSync(file, 'utf8');
      }
      if (!/^expect setting\.HighScore/m.test(texts['idle-5-lost.scn']) || !/^expect Game_manager\.gameplay == false/m.test(texts['idle-5-lost.scn']))
        throw new Error('the idle game has no end to check');
      if ((texts['window-turned.scn'].match(/^screen /gm) || []).length !== 3) throw new Error('the window game has not its two turns');
      const page = await browser.newPage();
      await page.emulate(h.PHONE);
      await page.goto(url + '?replay', { waitUntil: 'load', timeout: 20000 });
      await h.waitReady(page);
      for (const [name, text] of Object.entries(texts)) {
        const answer = await replayInPage(page, text);
        if (answer.status !== 0) throw new Error(name + ' replays in the page with status ' + answer.status + ':\n' + answer.output);
      }
      const note = await page.evaluate(() => document.getElementById('note').textContent);
      if (!/Replayed to the same end/.test(note)) throw new Error('the page does not say how the replay went: ' + note);
      // The same game asked to end a frame later fails, in the page as natively.
      const changed = texts['bot-11.scn'].replace(/^expect world\.frame == (\d+)$/m, (_, n) => 'expect world.frame == ' + (+n + 1));
      const answer = await replayInPage(page, changed);
      if (answer.status !== 1 || !/expect world\.frame/.test(answer.output)) throw new Error('a changed end passes in the page: ' + JSON.stringify(answer));
      // ?replay=FILE replays a recording served beside the page and says how it went.
      const served = await browser.newPage();
      await served.emulate(h.PHONE);
      await served.setBypassServiceWorker(true);  // the page's own requests, not the worker's
      await served.setRequestInterception(true);
      served.on('request', (r) => (r.url().endsWith('/recorded.scn')
        ? r.respond({ status: 200, contentType: 'text/plain', body: texts['window-turned.scn'] })
        : r.continue()));
      await served.goto(url + '?replay=recorded.scn', { waitUntil: 'load', timeout: 20000 });
      const says = () => document.getElementById('note').textContent;
      await served.waitForFunction(() => /Replayed to the same end: recording\.scn: passed/.test(document.getElementById('note').textContent),
        { timeout: 15000 }).catch(async () => { throw new Error('?replay=FILE says: ' + (await served.evaluate(says))); });
      await served.close();
      // A page that plays a game of its own replays nothing.
      const playing = await h.openPhone(browser, url);
      if ((await replayInPage(playing, texts['bot-11.scn'])).status !== 2) throw new Error('a replay ran beside a game');
      await playing.close();
      await page.close();
    },

    // The phone turned on its side and stood up again at another height during a page game:
    // the recording writes each turn at its frame, and the native replay ends on the screen the
    // game ended on, with every check passing. Without the turns it does not.
    async turned_replay(browser, url) {
      const page = await h.openPhone(browser, url + '?seed=8');
      await h.startGame(page);
      await h.sleep(400);
      await h.tap(page, 0.5, 0.6);
      await h.drag(page, 0.4, 0.65, 0.8);
      await turn(page, 915, 412);
      await h.drag(page, 0.5, 0.4, 0.8);
      await turn(page, 412, 860);
      await h.drag(page, 0.3, 0.6, 0.8);
      await h.sleep(500);
      const { text, file } = await recordAndReplay(page, 'page-turned.scn');
      await page.close();
      const screens = text.match(/^screen .*/gm) || [];
      if (screens.length < 3 || !screens.includes('screen 2402 1082') || screens[screens.length - 1] !== 'screen 1082 2258')
        throw new Error('the turns are not in the recording: ' + JSON.stringify(screens));
      let first = true;
      const unturned = text.split('\n').filter((l) => !l.startsWith('screen ') || (first && !(first = false))).join('\n');
      const stripped = file.replace(/\.scn$/, '-unturned.scn');
      fs.writeFileSync(stripped, unturned);
      if (replayNatively(stripped).status !== 1) throw new Error('the game replays to the same end without its turns');
    },

    // A bot game of 40 s in the page replays natively to the same end (before the draws were
    // our own, a power-up drawn after some seconds put the two on different courses).
    async bot_replay(browser, url) {
      const page = await h.openPhone(browser, url + '?autoplay&ads=none&seed=3');
      await h.waitValue(page, 'Game_manager.gamestarted', true, 10000);
      await h.sleep(40000);
      const { text } = await recordAndReplay(page, 'page-bot-3.scn');
      await page.close();
      if (!/^expect scoreCount\._scoreCount == [1-9]/m.test(text)) throw new Error('the bot made no score to check');
    },

    // A page game lost, and the seconds after it (the continue offer with a video ready, the
    // game-over panel, the board's answer, balls still falling into the glass), replay natively
    // to the same end, the score counter included.
    async after_the_end(browser, url) {
      const page = await h.openPhone(browser, url + '?autoplay&seed=9');
      const best = await h.playForABest(page);
      await h.sleep(5000);
      const { text } = await recordAndReplay(page, 'page-after-the-end.scn');
      await page.close();
      if (!text.includes('expect setting.HighScore == ' + best)) throw new Error('the recording does not end after the game');
    },

    // Two tabs of the page on one store: the second says in one line that the game is open in
    // another tab and plays from memory with the player's progress; what it does never reaches
    // the store. Once the first tab is closed it says so, and a reload takes the store over.
    async two_tabs(browser, url) {
      const noteOf = (page) => page.evaluate(() => ({ hidden: document.getElementById('note').hidden, text: document.getElementById('note').textContent }));
      // A setting written and committed; in a tab that keeps the store, until IndexedDB has it.
      const keep = (page, k, v) => page.evaluate((k, v) => new Promise((resolve) => {
        if (!Module.gfWrite(k, v)) return resolve(false);
        if (!Module.gfStorageOk) return Module.gfCommit(), resolve(true);
        Module.gfFlushed = () => resolve(true);
        Module.gfCommit();
        Module.gfFlushStorage();
      }), k, v);
      const first = await h.openPhone(browser, url);
      await h.waitValue(first, 'Game_manager.gamestarted', true, 10000);
      if (!(await keep(first, 'setting.Point', 50))) throw new Error('cannot set the stars');
      await h.sleep(1500);
      const second = await h.openPhone(browser, url);
      const told = await noteOf(second);
      if (told.hidden || !/open in another tab/.test(told.text)) throw new Error('the second tab does not say it: ' + JSON.stringify(told));
      if (!(await noteOf(first)).hidden) throw new Error('the first tab was told something');
      await h.waitValue(second, 'setting.Point', 50, 3000);  // the player's progress, in memory
      await h.startGame(second);
      await keep(second, 'setting.Point', 7);
      await keep(second, 'setting.HighScore', 999);
      await h.sleep(1500);
      await second.close();
      await first.reload({ waitUntil: 'load' });
      await h.waitReady(first);
      if ((await read(first, 'setting.Point')) !== 50 || (await read(first, 'setting.HighScore')) !== 0)
        throw new Error('the second tab wrote the store');
      if (!(await noteOf(first)).hidden) throw new Error('the reloaded first tab lost the store: ' + (await noteOf(first)).text);
      // A second tab again; the first closes; the second is told, and a reload makes it the one.
      const third = await h.openPhone(browser, url);
      if ((await noteOf(third)).hidden) throw new Error('the new second tab does not say it');
      await first.close();
      await third.waitForFunction(() => /other tab of Glassfall is closed/.test(document.getElementById('note').textContent), { timeout: 5000 });
      await third.reload({ waitUntil: 'load' });
      await h.waitReady(third);
      if (!(await noteOf(third)).hidden) throw new Error('the reloaded tab did not take the store over');
      if (!(await keep(third, 'setting.Point', 51))) throw new Error('cannot set the stars');
      await h.sleep(1500);
      await third.reload({ waitUntil: 'load' });
      await h.waitReady(third);
      const kept = await read(third, 'setting.Point');
      if (kept !== 51) throw new Error('the tab that took over does not keep what it writes: ' + kept + ' ' + JSON.stringify(await noteOf(third)));
      await third.close();
    },
  };

  function read(page, p) {
    return h.read(page, p);
  }
};
