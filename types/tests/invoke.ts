// What the declarations accept and refuse; checked by tsc, never run.
const bridge = window.vurnDesktop!;

async function accepted(): Promise<void> {
  const version: string = await bridge.invoke("plugin:app|version");
  const opened: null = await bridge.invoke("plugin:opener|open_url", { url: "https://example.com/" });
  const printed: null = await bridge.invoke("print_page");
  const saved: boolean = await bridge.invoke("save_file", {
    defaultName: "report",
    extension: "txt",
    dataBase64: "",
  });
  const button: string = await bridge.invoke("plugin:dialog|message", { message: "hi", buttons: "YesNo" });
  const events = new bridge.Channel<VurnDesktop.DownloadEvent>((e) => {
    if (e.event === "Progress") void e.data.chunkLength;
  });
  const bytes: number = await bridge.invoke("plugin:updater|download", { rid: 1, onEvent: events });
  const refused: never = await bridge.invoke("plugin:dialog|confirm", { message: "sure?" });
  void [version, opened, printed, saved, button, bytes, refused];
}

async function refused(): Promise<void> {
  // @ts-expect-error save_file needs its three arguments
  await bridge.invoke("save_file", { defaultName: "report" });
  // @ts-expect-error dataBase64 is a string
  await bridge.invoke("save_file", { defaultName: "a", extension: "b", dataBase64: new Uint8Array() });
  // @ts-expect-error open_url needs a url
  await bridge.invoke("plugin:opener|open_url", {});
  // @ts-expect-error the version is a string
  const version: number = await bridge.invoke("plugin:app|version");
  // @ts-expect-error exit needs a code
  await bridge.invoke("plugin:process|exit");
  void version;
}

const aclText: VurnDesktop.ErrorOf<"plugin:dialog|confirm"> = "Command plugin:dialog|confirm not allowed by ACL";
const base64Text: VurnDesktop.ErrorOf<"save_file"> = "Invalid symbol 32, offset 3.";
// @ts-expect-error an unknown key fails only with the refusal text
const otherText: VurnDesktop.ErrorOf<"plugin:dialog|confirm"> = "Invalid padding";

void [accepted, refused, aclText, base64Text, otherText];
