// The page around the game: the canvas SDL draws into, sound unlocked by the first touch, the
// pause when the tab is hidden, the one line about storage, downloads, and the service worker.
// R (on a keyboard) downloads the game so far as a scenario for `glassfall --scenario`.
'use strict';

var Module = {
  canvas: document.getElementById('canvas'),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  // Counters the measuring scripts and the browser tests read.
  gfFrames: 0,
  gfFirstFrameAt: 0,
  // One line for the player at the bottom of the page; the latest one stays.
  gfNote: function (text) {
    console.warn(text);
    var note = document.getElementById('note');
    note.textContent = text;
    note.hidden = false;
  },
  gfStorageRefused: function () {
    Module.gfNote('This browser is not keeping your progress (storage is off or full): ' +
      'allow this site to store data to keep your scores and purchases.');
  },
  onRuntimeInitialized: function () {
    Module.gfHidden = Module.cwrap('gf_page_hidden', null, ['number']);
    Module.gfRecording = Module.cwrap('gf_page_recording', 'string', []);
    Module.gfRead = function (path) {
      return JSON.parse(Module.ccall('gf_page_read', 'string', ['string'], [path]));
    };
    Module.gfCommit = Module.cwrap('gf_page_commit', null, []);
    Module.gfHandOver = Module.cwrap('gf_page_hand_over', null, []);
    Module.gfGlobalBoard = function () {
      return JSON.parse(Module.ccall('gf_page_global_board', 'string', [], []));
    };
    Module.gfWrite = function (path, value) {
      return Module.ccall('gf_page_write', 'number', ['string', 'string'], [path, JSON.stringify(value)]) === 1;
    };
    // ?replay: a scenario (a recording) replayed headless on the real scene; the answer is
    // { status: 0 passed | 1 failed | 2 malformed, output: the runner's lines }, and its last
    // line shows at the bottom of the page.
    Module.gfReplay = function (text) {
      var answer = JSON.parse(Module.ccall('gf_page_replay', 'string', ['string'], [text]));
      var lines = answer.output.trim().split('\n');
      Module.gfNote((answer.status === 0 ? 'Replayed to the same end: ' : 'The replay did not end the same: ') +
        (answer.status === 0 ? lines[lines.length - 1] : lines.slice(-2).join(' ')));
      return answer;
    };
  },
  postRun: [function () {
    document.getElementById('loading').remove();
    var count = function (now) {
      if (!Module.gfFirstFrameAt) Module.gfFirstFrameAt = now;
      Module.gfFrames++;
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
    Module.gfReady = true;
    // ?replay=FILE replays a recording served beside the page.
    var replay = new URLSearchParams(location.search).get('replay');
    if (replay) {
      fetch(replay).then(function (r) {
        if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
        return r.text();
      }).then(Module.gfReplay, function (e) {
        Module.gfNote('The recording ' + replay + ' could not be read (' + e.message + '): check its address.');
      });
    }
  }],
};

(function () {
  // Sound: browsers start audio only from a touch, a click or a key.
  var unlocked = false;
  var audioContext = function () {
    return Module.SDL2 && Module.SDL2.audioContext;
  };
  var unlock = function () {
    var ctx = audioContext();
    if (!ctx) return;
    if (ctx.state !== 'running' && !document.hidden) ctx.resume();
    unlocked = true;
  };
  ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, unlock, { capture: true, passive: true });
  });

  // A hidden tab pauses the game with its pause pop-up, as a window that loses the focus does,
  // and every sound stops until it is shown again.
  var followVisibility = function () {
    var hidden = document.visibilityState === 'hidden';
    if (Module.gfHidden) Module.gfHidden(hidden ? 1 : 0);
    var ctx = audioContext();
    if (ctx) {
      if (hidden) ctx.suspend();
      else if (unlocked) ctx.resume();
    }
    if (hidden && Module.gfCommit) {
      Module.gfCommit();
      Module.gfFlushStorage();
    }
  };
  document.addEventListener('visibilitychange', followVisibility);
  window.addEventListener('pagehide', function () {
    if (Module.gfCommit) Module.gfCommit();
    if (Module.gfFlushStorage) Module.gfFlushStorage();
  });
  // The board and the analytics file change between settings commits: written every few
  // seconds.
  setInterval(function () {
    if (Module.gfReady && Module.gfFlushStorage) Module.gfFlushStorage();
  }, 5000);

  // The page's own keys: R downloads the recording. The game never sees them.
  window.addEventListener('keydown', function (e) {
    if ((e.key === 'r' || e.key === 'R') && Module.gfRecording && !e.repeat) {
      var text = Module.gfRecording();
      Module.gfDownload('glassfall-recording.scn', 'text/plain', new TextEncoder().encode(text));
    }
  });

  // Ask the browser to keep the store under storage pressure.
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});

  // Offline and installable: the service worker keeps the page and the game.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.warn('service worker: ' + e);
      });
    });
  }
})();
