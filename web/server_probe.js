// Whether the page is served by shapefall-server (emcc --pre-js, beside pre.js): its v1/info, beside the
// page, answers {"service": "shapefall-server", ...}; any other web server serves the site's own file there,
// {"service": "none"} (web/make_site.py). Asked as soon as this code runs, while the wasm is still
// downloading, so that the answer is there when the game starts; the game (src/app/Web_Main.cpp) waits
// for it, at most a few seconds. The service worker keeps the answer with the offline copy. The result is
// left in Module.shapefallServer: state "found" (the page's directory is the games server's address,
// `origin`), "none" (it is not), or "unreachable" (no answer: the game then plays against the server it
// knew there, if it knew one).
Module['shapefallServer'] = (function () {
  'use strict';
  var probe = {state: null, origin: '', waiting: []};
  var settle = function (state) {
    if (probe.state !== null) return;
    probe.state = state;
    var waiting = probe.waiting;
    probe.waiting = [];
    waiting.forEach(function (f) { f(); });
  };
  try {
    probe.origin = new URL('.', location.href).href.replace(/\/+$/, '');
  } catch (e) {}
  if (typeof fetch !== 'function' || !/^https?:\/\//.test(probe.origin)) {
    settle('none');
    return probe;
  }
  var timer = setTimeout(function () { settle('unreachable'); }, 4000);
  fetch('v1/info', {cache: 'no-store', credentials: 'omit', redirect: 'error'})
    .then(function (res) {
      if (!res.ok) return null;
      return res.json().catch(function () { return null; });
    })
    .then(function (info) {
      clearTimeout(timer);
      settle(info && info.service === 'shapefall-server' ? 'found' : 'none');
    })
    .catch(function () {
      clearTimeout(timer);
      settle('unreachable');
    });
  return probe;
})();
