#include "shell/gtk/gtk_ipc.h"

#include <gio/gunixfdlist.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "shell/gtk/web_extension/message_names.h"
#include "support/program_folder.h"

namespace vurn::shell::gtk {
namespace {

// Beside the program: the web process loads every module of this folder, so
// it holds the extension alone.
constexpr const char* extension_folder_name = VURN_WEB_EXTENSION_FOLDER;

enum class Status : guint { answered = 200, failed = 400, refused = 422 };

// Sends the call's answer as the message's reply. WebKit objects are touched
// on the main thread only: answers arrive there, and an abandoned call's
// message is released from the main loop.
class MessageReply final : public ReplySink {
 public:
  explicit MessageReply(WebKitUserMessage* message)
      : message_(WEBKIT_USER_MESSAGE(g_object_ref(message))) {}

  ~MessageReply() override {
    if (!message_) return;
    // Nobody answered (an abandoned task): released without a reply, the
    // call stays pending in the page.
    g_idle_add(
        [](gpointer message) -> gboolean {
          g_object_unref(message);
          return G_SOURCE_REMOVE;
        },
        message_);
  }

  void answer(bool success, std::string json) override {
    respond(success ? Status::answered : Status::failed, json);
  }
  void refuse(std::string reason) override { respond(Status::refused, reason); }
  void drop() override { release(); }

 private:
  // "STATUS\nTEXT", as bytes: a refusal may repeat a name that is not UTF-8.
  void respond(Status status, const std::string& text) {
    std::string answer = std::to_string(static_cast<guint>(status)) + "\n" + text;
    GBytes* bytes = g_bytes_new(answer.data(), answer.size());
    GVariant* parameters = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE);
    g_bytes_unref(bytes);
    webkit_user_message_send_reply(message_,
                                   webkit_user_message_new(answer_message_name, parameters));
    release();
  }

  void release() { g_clear_object(&message_); }

  WebKitUserMessage* message_;
};

// The content of the memory file FD, mapped, or none. Only a file the web
// process sealed against shrinking and writing is mapped: a shrink would
// fault this process on reading, a write would change bytes already checked.
// Mapped rather than read: the pages are the file's own, so this process
// never writes a copy of them into memory of its own before the core does.
std::optional<SharedBytes> map_memory_file(int fd) {
  constexpr int needed_seals = F_SEAL_SHRINK | F_SEAL_WRITE;
  int seals = fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (seals & needed_seals) != needed_seals) return std::nullopt;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0)
    return std::nullopt;
  auto size = static_cast<std::size_t>(status.st_size);
  if (size == 0) return SharedBytes();
  // Populated and read once here, on the worker, so that a call reading it
  // later takes no faults: under a hypervisor that shadows page tables, a
  // page's first read still traps after MAP_POPULATE (about 2 µs a page
  // measured, 0.2 s for 358 MB).
  void* at = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
  if (at == MAP_FAILED) return std::nullopt;
  const long page = sysconf(_SC_PAGESIZE);
  const volatile char* bytes = static_cast<const char*>(at);
  for (std::size_t offset = 0; offset < size; offset += static_cast<std::size_t>(page))
    (void)bytes[offset];
  std::shared_ptr<const void> mapping(
      at, [size](const void* at) { munmap(const_cast<void*>(at), size); });
  return SharedBytes(std::string_view(static_cast<const char*>(at), size), std::move(mapping));
}

// One message on its way to the host. A large body came in a memory file,
// which a worker thread maps, so that the main thread only hands the call on.
struct Arrival {
  PageCall call;  // its body the worker's while the file is mapped
  int fd = -1;    // the memory file, closed by the worker
  bool ready = false;
  bool valid = false;
};

// Calls go to the host in the order they arrived, a call behind a large one
// waiting for it. Main thread only, but for the arrivals' worker fields while
// they are read.
struct Receiver : std::enable_shared_from_this<Receiver> {
  Receiver(Host& host, Window& window) : host(host), window(window) {}

  Host& host;
  Window& window;
  std::deque<std::shared_ptr<Arrival>> arrivals;
  bool connected = true;
  bool resuming = false;

  // A call with a large body may cost the host a copy of it: one such call
  // per pass of the main loop, so that several arriving together never hold
  // it longer than one.
  void hand_on() {
    while (!resuming && !arrivals.empty() && arrivals.front()->ready) {
      auto arrival = std::move(arrivals.front());
      arrivals.pop_front();
      if (!connected || !arrival->valid) {
        arrival->call.reply->drop();
        continue;
      }
      bool large = !arrival->call.body.empty();
      host.on_page_call(&window, std::move(arrival->call));
      // Also when none waits yet: one may be read by the time this pass ends.
      if (large) resume_later();
    }
  }

 private:
  void resume_later() {
    resuming = true;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto& receiver = *static_cast<std::shared_ptr<Receiver>*>(data);
          receiver->resuming = false;
          receiver->hand_on();
          return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<Receiver>(shared_from_this()),
        [](gpointer data) { delete static_cast<std::shared_ptr<Receiver>*>(data); });
  }
};

void read_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto& arrival = **static_cast<std::shared_ptr<Arrival>*>(data);
  auto body = map_memory_file(arrival.fd);
  close(arrival.fd);
  arrival.fd = -1;
  // The core reads the message; a transport failure drops it here.
  arrival.valid = body.has_value();
  if (body) arrival.call.body = std::move(*body);
  g_task_return_boolean(task, TRUE);
}

struct Reading {
  std::shared_ptr<Receiver> receiver;
  std::shared_ptr<Arrival> arrival;
};

void read_file(const std::shared_ptr<Receiver>& receiver, const std::shared_ptr<Arrival>& arrival) {
  auto* reading = new Reading{receiver, arrival};
  GTask* task = g_task_new(
      nullptr, nullptr,
      [](GObject*, GAsyncResult*, gpointer data) {
        std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
        reading->arrival->ready = true;
        reading->receiver->hand_on();
      },
      reading);
  g_task_set_task_data(task, new std::shared_ptr<Arrival>(arrival),
                       [](gpointer data) { delete static_cast<std::shared_ptr<Arrival>*>(data); });
  g_task_run_in_thread(task, read_on_worker);
  g_object_unref(task);
}

gboolean on_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), call_message_name) != 0) return FALSE;
  auto& receiver = *static_cast<std::shared_ptr<Receiver>*>(data);
  auto arrival = std::make_shared<Arrival>();
  arrival->call.reply = std::make_shared<MessageReply>(message);
  receiver->arrivals.push_back(arrival);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(parameters, &size, 1));
    arrival->call.message.assign(bytes ? bytes : "", size);
    GUnixFDList* files = webkit_user_message_get_fd_list(message);
    if (files && g_unix_fd_list_get_length(files) == 1 &&
        (arrival->fd = g_unix_fd_list_get(files, 0, nullptr)) >= 0) {
      read_file(receiver, arrival);
      return TRUE;
    }
    arrival->valid = !files;
  }
  arrival->ready = true;
  receiver->hand_on();
  return TRUE;
}

}  // namespace

std::filesystem::path web_extension_folder() { return program_folder() / extension_folder_name; }

void load_web_extension(WebKitWebContext* context) {
  auto folder = web_extension_folder().lexically_normal();
  webkit_web_context_set_web_extensions_directory(context, folder.c_str());
  // The sandboxed web process sees only what it is given.
  webkit_web_context_add_path_to_sandbox(context, folder.c_str(), TRUE);
}

gulong connect_page_calls(WebKitWebView* webview, Host& host, Window& window) {
  // Shared with the file reads still running when the window goes, which
  // then hand nothing on.
  auto* receiver = new std::shared_ptr<Receiver>(std::make_shared<Receiver>(host, window));
  return g_signal_connect_data(
      webview, "user-message-received", G_CALLBACK(on_message), receiver,
      [](gpointer data, GClosure*) {
        auto* receiver = static_cast<std::shared_ptr<Receiver>*>(data);
        (*receiver)->connected = false;
        (*receiver)->arrivals.clear();
        delete receiver;
      },
      GConnectFlags(0));
}

void disconnect_page_calls(WebKitWebView* webview, gulong connection) {
  if (connection) g_signal_handler_disconnect(webview, connection);
}

}  // namespace vurn::shell::gtk
