// Types of window.vurnDesktop, the page bridge that the Vurn desktop program
// adds to every page of its window (Vurn desktop 0.2.6).
//
// The dashboard (https on the service host itself) may call four commands:
// `plugin:app|version`, `plugin:opener|open_url`, `print_page` and
// `save_file`. Every other command is open to the program's own pages only
// and fails on the dashboard with `NotAllowedByAcl` naming the key as sent;
// so does every call from a subdomain of the service host or a plain-http page.
//
// In the program's window `alert` calls `plugin:dialog|message`, which the
// dashboard is refused: it returns at once and shows nothing; `confirm`
// returns a promise of `plugin:dialog|confirm`, which no page may call, so
// it rejects with `NotAllowedByAcl<"plugin:dialog|confirm">`.
//
// A call's promise rejects with a string: the error texts below are exact.
// Promise rejections carry no type in TypeScript, so read them with
// `ErrorOf<C>`:
//
//   try { await vurnDesktop.invoke("save_file", args); }
//   catch (e) { const text = e as VurnDesktop.ErrorOf<"save_file">; ... }

export {};

declare global {
  namespace VurnDesktop {
    /** Refusal by the access policy: the key exactly as the page sent it. */
    type NotAllowedByAcl<K extends string = string> = `Command ${K} not allowed by ACL`;

    /** A missing or ill-typed argument: key, command, reason. */
    type InvalidArgs = `invalid args \`${string}\` for command \`${string}\`: ${string}`;

    /** `plugin:opener|open_url` with a URL outside mailto:, tel:, http://, https://, or with `with`. */
    type NotAllowedToOpenUrl = `Not allowed to open url ${string}`;

    /** The base64 decoder of `save_file` (offsets count bytes from 0; the byte value in decimal). */
    type Base64Error =
      | `Invalid symbol ${number}, offset ${number}.`
      | `Invalid input length: ${number}`
      | `Invalid last symbol ${number}, offset ${number}.`
      | "Invalid padding";

    /** A file the system would not let the program write: "{description} (os error {code})". */
    type OsError = `${string} (os error ${number})` | "failed to write whole buffer";

    /** The updater's handle texts (local pages only). */
    type InvalidResourceId = `The resource id ${number} is invalid.`;

    /** A filter of the open and save dialogs: label and extensions without the dot. */
    interface DialogFilter {
      name: string;
      extensions: string[];
    }

    type MessageButtons =
      | "Ok"
      | "OkCancel"
      | "YesNo"
      | "YesNoCancel"
      | { OkCustom: string }
      | { OkCancelCustom: [string, string] }
      | { YesNoCancelCustom: [string, string, string] };

    interface OpenDialogOptions {
      title?: string;
      filters?: DialogFilter[];
      multiple?: boolean;
      directory?: boolean;
      defaultPath?: string;
      recursive?: boolean;
      canCreateDirectories?: boolean;
      pickerMode?: string;
      fileAccessMode?: string;
    }

    interface SaveDialogOptions {
      title?: string;
      filters?: DialogFilter[];
      defaultPath?: string;
      canCreateDirectories?: boolean;
    }

    /** Extra request headers: `[name, value]` pairs. */
    type HeaderPairs = Array<[string, string]>;

    /** What `plugin:updater|check` answers when an update is on offer. */
    interface UpdateMetadata {
      rid: number;
      currentVersion: string;
      version: string;
      date: string | null;
      body: string | null;
      rawJson: unknown;
    }

    type DownloadEvent =
      | { event: "Started"; data: { contentLength: number | null } }
      | { event: "Progress"; data: { chunkLength: number } }
      | { event: "Finished" };

    /**
     * Every command of the program: its arguments, its answer and the texts
     * it may fail with (besides `NotAllowedByAcl` and `InvalidArgs`, which
     * every command may give).
     */
    interface Commands {
      /** The program's version, "0.2.6". Dashboard: allowed. */
      "plugin:app|version": { args: Record<string, never> | undefined; answer: string; errors: never };
      /** Opens the URL with the system's default handler (the browser for web pages). Dashboard: allowed. */
      "plugin:opener|open_url": {
        args: { url: string; with?: string | null };
        answer: null;
        errors: NotAllowedToOpenUrl | string;
      };
      /** Opens the system's print dialog for the page. Dashboard: allowed. */
      print_page: { args: Record<string, never> | undefined; answer: null; errors: never };
      /**
       * Shows the save dialog and writes the decoded bytes where the user
       * chose: true when written, false when the user cancelled. Invalid
       * base64 fails before any dialog. Dashboard: allowed.
       */
      save_file: {
        args: { defaultName: string; extension: string; dataBase64: string };
        answer: boolean;
        errors: Base64Error | OsError | "URL is not a valid path";
      };
      /** Local pages only. The pressed button: "Yes", "No", "Ok", "Cancel" or a custom label. */
      "plugin:dialog|message": {
        args: { message: string; title?: string | null; kind?: string | null; buttons?: MessageButtons | null };
        answer: string;
        errors: string;
      };
      /** Local pages only. Null when cancelled; a list of paths with `multiple`. */
      "plugin:dialog|open": { args: { options: OpenDialogOptions }; answer: string | string[] | null; errors: string };
      /** Local pages only. Null when cancelled. */
      "plugin:dialog|save": { args: { options: SaveDialogOptions }; answer: string | null; errors: string };
      /** Local pages only. Ends the program with `code`. */
      "plugin:process|exit": { args: { code: number }; answer: null; errors: never };
      /** Local pages only. Starts the program again. */
      "plugin:process|restart": { args: Record<string, never> | undefined; answer: null; errors: never };
      /** Local pages only. Null when there is no update. */
      "plugin:updater|check": {
        args:
          | {
              headers?: HeaderPairs;
              timeout?: number;
              proxy?: string;
              target?: string;
              allowDowngrades?: boolean;
            }
          | undefined;
        answer: UpdateMetadata | null;
        errors: string;
      };
      /** Local pages only. The handle of the downloaded, verified bytes. */
      "plugin:updater|download": {
        args: { rid: number; onEvent: Channel<DownloadEvent>; headers?: HeaderPairs; timeout?: number };
        answer: number;
        errors: InvalidResourceId | string;
      };
      /** Local pages only. */
      "plugin:updater|install": {
        args: { updateRid: number; bytesRid: number };
        answer: null;
        errors: InvalidResourceId | string;
      };
      /** Local pages only. */
      "plugin:updater|download_and_install": {
        args: { rid: number; onEvent: Channel<DownloadEvent>; headers?: HeaderPairs; timeout?: number };
        answer: null;
        errors: InvalidResourceId | string;
      };
    }

    type Command = keyof Commands;

    /** The four commands the dashboard may call. */
    type DashboardCommand = "plugin:app|version" | "plugin:opener|open_url" | "print_page" | "save_file";

    /** What a call of command C may reject with. */
    type ErrorOf<C extends string> = C extends Command
      ? NotAllowedByAcl<C> | InvalidArgs | Commands[C]["errors"]
      : NotAllowedByAcl<C>;

    /** Accepted and ignored: no command of the program reads request headers. */
    interface InvokeOptions {
      headers?: Record<string, string> | HeaderPairs | Headers;
    }

    /**
     * A stream of messages from a command to the page while its call is
     * pending; pass it as an argument (`onEvent`). Messages reach `onmessage`
     * one by one, in the order sent.
     */
    class Channel<T = unknown> {
      constructor(onmessage?: (message: T) => void);
      readonly id: number;
      onmessage: (message: T) => void;
      toJSON(): string;
    }

    interface Bridge {
      /** Commands whose arguments are all optional. */
      invoke<C extends OptionalArgsCommand>(
        command: C,
        args?: Commands[C]["args"],
        options?: InvokeOptions,
      ): Promise<Commands[C]["answer"]>;
      invoke<C extends Command>(
        command: C,
        args: Commands[C]["args"],
        options?: InvokeOptions,
      ): Promise<Commands[C]["answer"]>;
      /** Any other key: always refused, with `NotAllowedByAcl` naming it. */
      invoke<C extends string>(
        command: C extends Command ? never : C,
        args?: unknown,
        options?: InvokeOptions,
      ): Promise<never>;
      readonly Channel: typeof Channel;
    }

    type OptionalArgsCommand = {
      [C in Command]: undefined extends Commands[C]["args"] ? C : never;
    }[Command];
  }

  interface Window {
    /** Present in the desktop program's window; absent in a browser. */
    readonly vurnDesktop?: VurnDesktop.Bridge;
  }
  var vurnDesktop: VurnDesktop.Bridge | undefined;

}
