// Sequential round trips from the page to the native side and back, each
// timed with performance.now(); the figures go to the service at
// /bench/result. In the program the way is the page bridge; in the bare
// engine the engine's own script message with a reply (the bridge's
// transport, with nothing behind it), and a POST to a URI scheme of its own,
// sent with fetch and with XMLHttpRequest.
"use strict";
(async function () {
  const CALLS = @CALLS@;
  const WARM_UP = 500;
  const state = document.getElementById("state");
  const ways = {};
  if (window.vurnDesktop) ways.bridge = () => window.vurnDesktop.invoke("plugin:app|version");
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bench;
  if (handler) {
    ways.message = () => handler.postMessage("0.2.6");
    ways.scheme = () =>
      fetch("bench-ipc://localhost/version", {
        method: "POST",
        body: "{}",
        headers: { "Content-Type": "text/plain" },
      }).then((response) => response.text());
    ways.scheme_xhr = () =>
      new Promise((resolve, reject) => {
        const request = new XMLHttpRequest();
        request.open("POST", "bench-ipc://localhost/version");
        request.setRequestHeader("Content-Type", "text/plain");
        request.onload = () => resolve(request.responseText);
        request.onerror = reject;
        request.send("{}");
      });
  }

  // The smallest step performance.now() takes here.
  function resolution() {
    let smallest = Infinity;
    for (let i = 0; i < 1000; i++) {
      const a = performance.now();
      let b = performance.now();
      while (b === a) b = performance.now();
      smallest = Math.min(smallest, b - a);
    }
    return smallest;
  }

  function quantile(sorted, q) {
    return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  }

  if (document.readyState !== "complete") await new Promise((r) => addEventListener("load", r));
  const results = { resolution_ms: resolution(), isolated: self.crossOriginIsolated, calls: CALLS };
  for (const [name, call] of Object.entries(ways)) {
    state.textContent = "measuring " + name;
    for (let i = 0; i < WARM_UP; i++) await call();
    const times = new Float64Array(CALLS);
    const started = performance.now();
    for (let i = 0; i < CALLS; i++) {
      const before = performance.now();
      await call();
      times[i] = performance.now() - before;
    }
    const total = performance.now() - started;
    times.sort();
    results[name] = {
      median_ms: quantile(times, 0.5),
      p99_ms: quantile(times, 0.99),
      mean_ms: total / CALLS,
      max_ms: times[CALLS - 1],
    };
  }
  state.textContent = "done";
  await fetch("/bench/result", { method: "POST", body: JSON.stringify(results) });
})();
