// The page's alert and confirm, routed to the native message box. Neither
// blocks the page: alert returns at once, confirm returns a promise.
(function () {
  "use strict";
  const bridge = window.vurnDesktop;
  if (!bridge) return;
  const invoke = bridge.invoke;

  window.alert = function (message) {
    // The argument's own conversion: calling without one throws, as there is
    // nothing to show.
    invoke("plugin:dialog|message", { message: message.toString() }).catch(function () {});
  };

  window.confirm = async function (message) {
    return invoke("plugin:dialog|confirm", { message: message.toString() });
  };
})();
