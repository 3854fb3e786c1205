// Saved progress in the browser: the game's data folder /data is an IndexedDB file system. It is
// loaded before the game starts and written back after every commit that changed something
// (Module.gfFlushStorage, called by the game), every few seconds for the board and the
// analytics file, and when the page is hidden or left. When the browser refuses storage (private
// mode, no room), one line says so and the game plays on from memory.
// One store, one writer: the tab that holds the lock "glassfall-store" (Web Locks) writes it. A
// second tab of the page loads the player's progress and plays from memory, keeping nothing,
// with one line that says so; it says again when the first tab is closed. A page reloaded waits
// a moment for the lock its last self still held. A replay page (?replay) keeps nothing at all.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var refused = function (why) {
    if (Module.gfStorageRefused) Module.gfStorageRefused(why);
    Module.gfStorageOk = false;
  };
  FS.mkdir('/data');
  if (new URLSearchParams(location.search).has('replay')) return;
  var idb = null;
  try { idb = window.indexedDB || null; } catch (e) { idb = null; }
  if (!idb) { refused('no IndexedDB'); return; }
  addRunDependency('gf-storage');
  // shared: another tab writes the store; this one only reads it.
  var loaded = false;
  var load = function (shared) {
    if (loaded) return;
    loaded = true;
    FS.mount(IDBFS, {}, '/data');
    FS.syncfs(true, function (err) {
      if (err) {
        try { FS.unmount('/data'); } catch (e) {}
        try { FS.mkdir('/data'); } catch (e) {}
        refused(String(err));
      } else if (shared) {
        Module.gfStorageOk = false;
        Module.gfStorageShared = true;
        Module.gfNote('Glassfall is open in another tab: this one plays from memory and keeps ' +
          'nothing; close the other tab and reload this one to keep your progress here.');
      } else {
        Module.gfStorageOk = true;
      }
      removeRunDependency('gf-storage');
    });
  };
  var locks = navigator.locks;
  if (!locks || !window.AbortController) { load(false); return; }
  var waited = new AbortController();
  var timer = setTimeout(function () { waited.abort(); }, 3000);
  locks.request('glassfall-store', { signal: waited.signal }, function () {
    clearTimeout(timer);
    Module.gfStoreTakenAt = performance.now();  // how long the page waited for the store
    load(false);
    return new Promise(function () {});  // held for as long as the page lives
  }).catch(function () {
    load(true);
    // Told once the other tab lets the store go (the lock is let go again at once).
    locks.request('glassfall-store', function () {
      Module.gfNote('The other tab of Glassfall is closed: reload this one to keep your progress here.');
    });
  });
});

Module.gfFlushStorage = (function () {
  var busy = false, again = false;
  var flush = function () {
    if (!Module.gfStorageOk) return;
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) refusedOnWrite(err);
      if (again) { again = false; flush(); }
      else if (Module.gfFlushed) Module.gfFlushed();
    });
  };
  var refusedOnWrite = function (err) {
    Module.gfStorageOk = false;
    if (Module.gfStorageRefused) Module.gfStorageRefused(String(err));
  };
  return flush;
})();

// Hands bytes to the player as a file.
Module.gfDownload = function (name, mime, bytes) {
  var url = URL.createObjectURL(new Blob([bytes], { type: mime }));
  var a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  if (Module.gfDownloaded) Module.gfDownloaded(name, bytes);
};
