// The page bridge's relay, run in a script world of its own in every frame.
// Only this world can reach the native message handler, and the origin it
// reports is read here, where the page's scripts cannot change what `self`
// means. The bridge script offers the relay a node of its own (the port) at
// document start; from then on a call is written into the port's text node
// and announced by an event on the port, and its answer comes back the same
// way. Text moves between script worlds without being copied; event details
// would be cloned both ways.
(function () {
  "use strict";
  const handler = window.webkit.messageHandlers.vurnIpc;
  if (!handler) return;
  let port = null;
  let box = null;

  // No reply is no answer: the call stays pending, as the native side means.
  function answer(id, reply) {
    if (typeof reply !== "string") return;
    box.data = id + "\n" + reply;
    port.dispatchEvent(new Event("vurn-bridge-answer"));
  }

  // A call: "ID\nFORM\nADDRESS\nBODY"; the native side gets it with the
  // frame's origin in place of the identifier.
  function relay() {
    const call = box.data;
    const end = call.indexOf("\n");
    if (end < 0) return;
    const id = call.slice(0, end);
    handler.postMessage(self.origin + call.slice(end)).then(
      function (reply) {
        answer(id, reply);
      },
      function () {});
  }

  addEventListener("vurn-bridge-connect", function (event) {
    // The first node offered is the port; a later offer is somebody else's.
    const offered = event.target;
    if (port || !(offered.firstChild instanceof Text)) return;
    port = offered;
    box = offered.firstChild;
    event.stopImmediatePropagation();
    port.addEventListener("vurn-bridge-call", relay);
    port.dispatchEvent(new Event("vurn-bridge-ready"));
  }, true);
  // A bridge that ran before the relay offers its node now.
  dispatchEvent(new Event("vurn-bridge-relay"));
})();
