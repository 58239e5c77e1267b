// Sequential round trips from the page to the native side and back, each
// timed with performance.now(); the figures go to the service at
// /bench/result. In the program the ways are the page bridge and, beside it
// (the round-trip probe), the engine's own script message with a reply; in
// the bare engine that script message (the bridge's transport, with nothing
// behind it), and a POST to a URI scheme of its own, sent with fetch and with
// XMLHttpRequest. Each way is timed in a block of its own; where the page
// has both the bridge and the script message, they are also timed
// alternately, call by call, so that a busy moment of the machine falls on
// both alike.
"use strict";
(async function () {
  const CALLS = @CALLS@;
  const WARM_UP = 2000;
  const QUIET_AFTER_MS = 6000;
  const state = document.getElementById("state");
  const ways = {};
  if (window.vurnDesktop) ways.bridge = () => window.vurnDesktop.invoke("plugin:app|version");
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bench;
  if (handler) ways.message = () => handler.postMessage("0.2.6");
  if (handler && !window.vurnDesktop) {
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

  // Times come in steps of the timer's resolution (20 µs here, a seventh
  // of a round trip): a quantile is also read within its step, as for
  // grouped data, so that a shift of less than one step still shows.
  function quantileWithin(sorted, q, step) {
    const value = quantile(sorted, q);
    let below = 0;
    let at = 0;
    for (const time of sorted) {
      if (time < value - step / 2) below++;
      else if (time < value + step / 2) at++;
    }
    return value - step / 2 + (step * (q * sorted.length - below)) / at;
  }

  function figures(times, step) {
    let total = 0;
    for (const time of times) total += time;
    times.sort();
    return {
      median_ms: quantileWithin(times, 0.5, step),
      p99_ms: quantileWithin(times, 0.99, step),
      median_step_ms: quantile(times, 0.5),
      p99_step_ms: quantile(times, 0.99),
      mean_ms: total / times.length,
      max_ms: times[times.length - 1],
    };
  }

  if (document.readyState !== "complete") await new Promise((r) => addEventListener("load", r));
  // Every way is warmed up, and nothing is timed in the first seconds after
  // the load: then the display server and its software renderer take most
  // of a processor for 3-4 s in both programs (perf -a), and whichever way
  // was timed first had a p99 ten times that of the same way timed later.
  state.textContent = "warming up";
  const loaded = performance.now();
  for (const call of Object.values(ways)) for (let i = 0; i < WARM_UP; i++) await call();
  while (performance.now() - loaded < QUIET_AFTER_MS)
    for (const call of Object.values(ways)) await call();
  const results = { resolution_ms: resolution(), isolated: self.crossOriginIsolated, calls: CALLS };
  for (const [name, call] of Object.entries(ways)) {
    state.textContent = "measuring " + name;
    const times = new Float64Array(CALLS);
    for (let i = 0; i < CALLS; i++) {
      const before = performance.now();
      await call();
      times[i] = performance.now() - before;
    }
    results[name] = figures(times, results.resolution_ms);
  }
  if (ways.bridge && ways.message) {
    state.textContent = "measuring alternately";
    // Each way goes first in every other pair.
    const order = [ways.bridge, ways.message];
    const times = [new Float64Array(CALLS), new Float64Array(CALLS)];
    for (let i = 0; i < CALLS; i++) {
      for (let k = 0; k < 2; k++) {
        const way = (i + k) % 2;
        const before = performance.now();
        await order[way]();
        times[way][i] = performance.now() - before;
      }
    }
    results.alternately = {
      bridge: figures(times[0], results.resolution_ms),
      message: figures(times[1], results.resolution_ms),
    };
  }
  state.textContent = "done";
  await fetch("/bench/result", { method: "POST", body: JSON.stringify(results) });
})();
