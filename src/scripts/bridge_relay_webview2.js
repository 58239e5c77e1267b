// The page bridge's relay on the Windows web view, added before the bridge to
// every top-level document (never to frames, which therefore cannot reach the
// native side). The engine has no separate script world, so the relay takes
// what it needs from the web view object before any script of the page runs.
// The bridge offers it a node (the port); a call written into the port's text
// node and announced by an event is posted to the native side, which reads
// the sending document's origin from the engine, and the answer, posted back
// to this document alone, comes back through the port.
(function () {
  "use strict";
  const webview = window.chrome && window.chrome.webview;
  if (!webview || window !== window.top) return;
  const post = webview.postMessage.bind(webview);
  const listen = webview.addEventListener.bind(webview);
  const dispatch = EventTarget.prototype.dispatchEvent;
  const NewEvent = Event;
  const textData = Object.getOwnPropertyDescriptor(CharacterData.prototype, "data");
  const readText = textData.get;
  const writeText = textData.set;
  let port = null;
  let box = null;

  // An answer: "ID\nSTATUS\nTEXT", as the bridge reads it from the port.
  listen("message", function (event) {
    if (!port || typeof event.data !== "string") return;
    writeText.call(box, event.data);
    dispatch.call(port, new NewEvent("vurn-bridge-answer"));
  });

  // A call: "ID\nFORM\nADDRESS\nBODY", posted as it is.
  function relay() {
    post(readText.call(box));
  }

  addEventListener("vurn-bridge-connect", function (event) {
    // The first node offered is the port; a later offer is somebody else's.
    const offered = event.target;
    if (port || !(offered.firstChild instanceof Text)) return;
    port = offered;
    box = offered.firstChild;
    event.stopImmediatePropagation();
    port.addEventListener("vurn-bridge-call", relay);
    dispatch.call(port, new NewEvent("vurn-bridge-ready"));
  }, true);
  dispatchEvent(new Event("vurn-bridge-relay"));
})();
