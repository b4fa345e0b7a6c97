// The page around the game: checks what the browser can do, shows the download, keeps the canvas the
// size of the visible viewport, brings the data folder back from IndexedDB before the game starts and
// writes it back when the game asks and when the page goes to the background.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const fill = document.getElementById('loading-fill');
  const loadingText = document.getElementById('loading-text');
  const notice = document.getElementById('notice');
  let started = false;
  let failed = false;

  function fatal(message) {
    if (failed) return;
    failed = true;
    loading.hidden = true;
    document.getElementById('fatal-text').textContent = message;
    document.getElementById('fatal').hidden = false;
    canvas.hidden = true;
    console.error('fogbound: ' + message);
  }
  document.getElementById('fatal-retry').addEventListener('click', () => location.reload());

  function showNotice(message) {
    notice.textContent = message;
    notice.hidden = false;
    console.warn('fogbound: ' + message);
  }

  // The game's window has the canvas's device pixels; the page's own positions are CSS pixels.
  const toCss = (p) => {
    if (!p) return p;
    const r = canvas.getBoundingClientRect();
    return [(p[0] * r.width) / canvas.width, (p[1] * r.height) / canvas.height];
  };

  // What the test hooks and measurements read.
  const hooks = {
    firstFrameMs: null,
    storagePersistent: false,
    syncs: 0,
    syncErrors: 0,
    dump() {
      if (!started) return null;
      return JSON.parse(Module.UTF8ToString(Module._fogbound_dump_json()));
    },
    // Screen positions in CSS pixels, for driving the page with real pointer input.
    control(name) {
      if (!started) return null;
      const p = Module._malloc(name.length * 4 + 1);
      Module.stringToUTF8(name, p, name.length * 4 + 1);
      const text = Module.UTF8ToString(Module._fogbound_control_position(p));
      Module._free(p);
      return toCss(JSON.parse(text));
    },
    toScreen(x, y, z) {
      return started ? toCss(JSON.parse(Module.UTF8ToString(Module._fogbound_world_to_screen(x, y, z || 0)))) : null;
    },
    firstPack() { return started ? JSON.parse(Module.UTF8ToString(Module._fogbound_first_pack())) : null; },
    storageWaits() { return started ? Module._fogbound_storage_waits() : null; },
    saveNow() { return started ? Module._fogbound_save_now() === 1 : false; },
  };
  window.fogbound = hooks;

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fatal('This browser cannot run WebAssembly, which the game is built as. Please open the page in a current browser.');
    return;
  }
  // The game's threads share memory, which browsers only allow on cross-origin isolated pages.
  if (typeof SharedArrayBuffer === 'undefined' || !window.crossOriginIsolated) {
    fatal('This page was served without cross-origin isolation, which the game needs for its threads. ' +
          'The server must send "Cross-Origin-Opener-Policy: same-origin" and ' +
          '"Cross-Origin-Embedder-Policy: require-corp" (fogbound-devserver --web does).');
    return;
  }

  // The canvas covers the visual viewport, which on a phone excludes the browser's own bars and
  // follows rotation; the game reads its size from the window on every frame.
  let lastW = 0, lastH = 0;
  function fit() {
    const vv = window.visualViewport;
    const w = Math.max(1, Math.round(vv ? vv.width : window.innerWidth));
    const h = Math.max(1, Math.round(vv ? vv.height : window.innerHeight));
    if (w !== lastW || h !== lastH) {
      lastW = w; lastH = h;
      canvas.style.width = w + 'px';
      canvas.style.height = h + 'px';
    }
    // SDL answers resize events by sizing its window to CSS pixels; the game puts the device's pixels
    // back on its next frame (fogboundWantedSize).
  }
  fit();
  window.addEventListener('resize', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);
  window.addEventListener('orientationchange', () => setTimeout(fit, 100));

  // The canvas takes every touch: no scrolling, pinch-zoom or double-tap zoom of the page.
  const stop = (e) => { if (e.cancelable) e.preventDefault(); };
  for (const type of ['touchstart', 'touchmove', 'touchend', 'gesturestart', 'gesturechange', 'dblclick'])
    document.addEventListener(type, stop, { passive: false });
  document.addEventListener('wheel', (e) => { if (e.ctrlKey) stop(e); }, { passive: false });

  function storageUsable() {
    try {
      return typeof indexedDB !== 'undefined' && indexedDB !== null;
    } catch (e) {
      return false;  // some private modes throw on the very access
    }
  }

  // One write-back when the game asks for it. The game runs them one at a time, each once no save is
  // being written, and starts the next when this one reports back.
  let failuresInRow = 0;
  function syncToStorage() {
    if (!hooks.storagePersistent) return;
    FS.syncfs(false, (err) => {
      hooks.syncs++;
      if (err) {
        hooks.syncErrors++;
        failuresInRow++;
        console.warn('fogbound: writing to IndexedDB failed: ' + (err.message || err.name || err.errno));
        if (failuresInRow >= 3) showNotice('Saving to this browser\'s storage failed; progress since then may be lost.');
      } else {
        failuresInRow = 0;
      }
      Module._fogbound_storage_synced(err ? 0 : 1);
    });
  }

  function setUpStorage() {
    FS.mkdir('/data');
    if (!storageUsable()) {
      showNotice('This browser gives the page no storage, so the game runs without saving.');
      return;
    }
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('fogbound-storage');
    FS.syncfs(true, (err) => {
      if (err) {
        showNotice('This browser refused the page its storage (private browsing?), so the game runs without saving.');
      } else {
        hooks.storagePersistent = true;
      }
      removeRunDependency('fogbound-storage');
    });
  }

  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden' && started) Module._fogbound_flush_storage();
  });
  window.addEventListener('pagehide', () => { if (started) Module._fogbound_flush_storage(); });

  window.Module = {
    canvas,
    preRun: [setUpStorage],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // Emscripten reports the data download as "... (done/total)".
    setStatus(text) {
      if (failed || started) return;
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) {
        const pct = Math.min(100, (100 * Number(m[1])) / Math.max(1, Number(m[2])));
        fill.style.width = pct.toFixed(1) + '%';
        loadingText.textContent = 'Downloading… ' + Math.round(pct) + '%';
      } else if (text) {
        loadingText.textContent = text.replace(/\.\.\./g, '…');
      }
    },
    onAbort(what) {
      fatal(started ? 'The game stopped: ' + what
                    : 'Downloading or starting the game failed (' + what + '). Check the connection and try again.');
    },
    fogboundStoragePersistent: () => hooks.storagePersistent,
    fogboundSyncToStorage: syncToStorage,
    fogboundWantedSize: () => [lastW, lastH],
    fogboundSeed() {
      const s = new URLSearchParams(location.search).get('seed');
      return s !== null && /^[0-9]{1,15}$/.test(s) ? Number(s) : -1;
    },
    fogboundFatal: (message) => fatal(message),
    fogboundEnded: () => showNotice('The game has ended; reload the page to play again.'),
    fogboundFirstFrame() {
      started = true;
      hooks.firstFrameMs = performance.now();
      loading.hidden = true;
      lastW = lastH = 0;
      fit();
    },
  };

  // The data file and the worker scripts fail through exceptions thrown from their own callbacks.
  window.addEventListener('error', (e) => {
    if (!started) fatal('Downloading the game failed (' + (e.message || 'unknown error') + '). Check the connection and try again.');
  });
  window.addEventListener('unhandledrejection', (e) => {
    if (!started) fatal('Downloading the game failed (' + ((e.reason && e.reason.message) || e.reason) + ').');
  });

  const script = document.createElement('script');
  script.src = 'fogbound.js';
  script.onerror = () => fatal('Downloading the game failed (fogbound.js could not be loaded). Check the connection and try again.');
  document.body.appendChild(script);
})();
