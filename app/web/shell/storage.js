// Saved progress in the browser: the game's data folder /data is an IndexedDB file system. It is
// loaded before the game starts and written back after every commit that changed something
// (Module.gfFlushStorage, called by the game), every few seconds for the board and the
// analytics file, and when the page is hidden or left. When the browser refuses storage (private
// mode, no room), one line says so and the game plays on from memory.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var refused = function (why) {
    if (Module.gfStorageRefused) Module.gfStorageRefused(why);
    Module.gfStorageOk = false;
  };
  FS.mkdir('/data');
  var idb = null;
  try { idb = window.indexedDB || null; } catch (e) { idb = null; }
  if (!idb) { refused('no IndexedDB'); return; }
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('gf-storage');
  FS.syncfs(true, function (err) {
    if (err) {
      try { FS.unmount('/data'); } catch (e) {}
      try { FS.mkdir('/data'); } catch (e) {}
      refused(String(err));
    } else {
      Module.gfStorageOk = true;
    }
    removeRunDependency('gf-storage');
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
