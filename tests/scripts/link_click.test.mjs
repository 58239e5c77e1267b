// The link-click handler, run against a stand-in window: which clicks it
// takes over, and what it sends to the page bridge.
//   node --test tests/scripts/link_click.test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import vm from 'node:vm';

const source = readFileSync(new URL('../../src/scripts/link_click.js', import.meta.url), 'utf8');

function loadHandler() {
  const listeners = [];
  const calls = [];
  const window = {
    addEventListener: (type, listener, options) => listeners.push({ type, listener, options }),
    vurnDesktop: {
      invoke: (command, args) => {
        calls.push({ command, args });
        return Promise.reject('Command plugin:opener|open_url not allowed by ACL');
      },
    },
  };
  vm.runInNewContext(source, { window, URL });
  return { listeners, calls, window };
}

function click({ path, button = 0, ctrlKey = false, shiftKey = false, metaKey = false,
                 altKey = false, defaultPrevented = false }) {
  return {
    button, ctrlKey, shiftKey, metaKey, altKey, defaultPrevented,
    composedPath: () => path,
    preventDefault() { this.defaultPrevented = true; },
  };
}

const link = (href, target = '') => ({ nodeName: 'A', href, target });
const pathTo = (node) => [node, { nodeName: 'BODY' }, { nodeName: '#document' }, {}];

test('listens for clicks on the window in the bubbling phase', () => {
  const { listeners } = loadHandler();
  assert.equal(listeners.length, 1);
  assert.equal(listeners[0].type, 'click');
  assert.ok(!listeners[0].options || listeners[0].options.capture !== true);
});

const cases = [
  // [description, event, url sent or null]
  ['target _blank', { path: pathTo(link('https://evil.test/', '_blank')) }, 'https://evil.test/'],
  ['target _blank on the service host', { path: pathTo(link('https://vurn.example/x', '_blank')) },
   'https://vurn.example/x'],
  ['Ctrl-click', { path: pathTo(link('http://evil.test/')), ctrlKey: true }, 'http://evil.test/'],
  ['Shift-click', { path: pathTo(link('mailto:a@vurn.example')), shiftKey: true },
   'mailto:a@vurn.example'],
  ['tel link with target _blank', { path: pathTo(link('tel:+15550100', '_blank')) }, 'tel:+15550100'],
  ['link inside the clicked element',
   { path: [{ nodeName: 'SPAN' }, ...pathTo(link('https://evil.test/', '_blank'))] },
   'https://evil.test/'],
  ['lower-case node name', { path: pathTo({ nodeName: 'a', href: 'https://x.test/', target: '_blank' }) },
   'https://x.test/'],
  ['plain click', { path: pathTo(link('https://evil.test/')) }, null],
  ['other target', { path: pathTo(link('https://evil.test/', '_self')) }, null],
  ['target in capitals', { path: pathTo(link('https://evil.test/', '_BLANK')) }, null],
  ['Alt-click', { path: pathTo(link('https://evil.test/', '_blank')), altKey: true }, null],
  ['Meta-click', { path: pathTo(link('https://evil.test/')), ctrlKey: true, metaKey: true }, null],
  ['middle button', { path: pathTo(link('https://evil.test/', '_blank')), button: 1 }, null],
  ['already cancelled', { path: pathTo(link('https://evil.test/', '_blank')), defaultPrevented: true },
   null],
  ['no link', { path: pathTo({ nodeName: 'BUTTON' }) }, null],
  ['empty href', { path: pathTo(link('', '_blank')) }, null],
  ['custom scheme', { path: pathTo(link('vurn-app://open', '_blank')) }, null],
  ['javascript: link', { path: pathTo(link('javascript:alert(1)', '_blank')) }, null],
  ['file: link', { path: pathTo(link('file:///etc/passwd', '_blank')) }, null],
  ['href that does not parse', { path: pathTo(link('not a url', '_blank')) }, null],
];

for (const [description, init, sent] of cases) {
  test(description, async () => {
    const { listeners, calls } = loadHandler();
    const event = click(init);
    const wasPrevented = event.defaultPrevented;
    assert.equal(listeners[0].listener(event), undefined);
    if (sent === null) {
      assert.equal(calls.length, 0);
      assert.equal(event.defaultPrevented, wasPrevented);
      return;
    }
    assert.equal(event.defaultPrevented, true);
    // The arguments object comes from the page's realm: compare it as JSON.
    assert.deepEqual(JSON.parse(JSON.stringify(calls)), [{ command: 'plugin:opener|open_url', args: { url: sent } }]);
    // The refused call's rejection is swallowed, not left unhandled.
    await new Promise((resolve) => setImmediate(resolve));
  });
}
