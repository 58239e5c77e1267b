// Links meant to open elsewhere — target "_blank", or clicked with Ctrl or
// Shift held — go to the system browser instead of becoming navigations.
// Bubbling phase: the page's own handlers run first and may cancel.
(() => {
  const openedOutside = ['http:', 'https:', 'mailto:', 'tel:'];

  const findLink = (event) =>
    event.composedPath().find(
      (node) => typeof node.nodeName === 'string' && node.nodeName.toUpperCase() === 'A');

  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = findLink(event);
    if (!link || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href);
    } catch {
      return;
    }
    if (!openedOutside.includes(url.protocol)) return;
    event.preventDefault();
    window.vurnDesktop.invoke('plugin:opener|open_url', { url: link.href }).catch(() => {});
  });
})();
