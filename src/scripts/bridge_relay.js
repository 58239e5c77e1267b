// The page bridge's relay, run in a script world of its own in every frame.
// Only this world can reach the native message handler, and the origin it
// reports is read here, where the page's scripts cannot change what `self`
// means. The bridge script hands the relay a node of its own (the port) once,
// at document start; calls and answers travel as events on that node, which
// no other script holds.
(function () {
  "use strict";
  const handler = window.webkit.messageHandlers.vurnIpc;
  if (!handler) return;
  let port = null;

  function answer(id, reply) {
    // No reply is no answer: the call stays pending, as the native side means.
    if (!Array.isArray(reply)) return;
    port.dispatchEvent(new CustomEvent("vurn-bridge-answer", { detail: [id, reply[0], reply[1]] }));
  }

  function relay(event) {
    const message = event.detail;
    if (!Array.isArray(message) || message.length !== 3) return;
    const [id, address, body] = message;
    handler.postMessage([self.origin, address, body]).then(
      function (reply) { answer(id, reply); },
      function () {});
  }

  addEventListener("vurn-bridge-connect", function (event) {
    // The first node offered is the port; a later offer is somebody else's.
    if (port) return;
    port = event.target;
    event.stopImmediatePropagation();
    port.addEventListener("vurn-bridge-call", relay);
    port.dispatchEvent(new Event("vurn-bridge-ready"));
  }, true);
})();
