#include "shell/gtk/gtk_top_frame_rules.h"

#include <utility>
#include <vector>

#include "shell/gtk/private_folder.h"

namespace vurn::shell::gtk {

struct TopFrameRules::Entry {
  ~Entry() {
    if (store) g_object_unref(store);
    if (filter) webkit_user_content_filter_unref(filter);
  }

  std::string source;
  // What they are kept under: it changes with them, so later starts load
  // them as compiled and changed rules are compiled afresh.
  std::string id;
  WebKitUserContentFilterStore* store = nullptr;  // while being prepared
  std::optional<PrivateFolder> private_folder;    // while compiled there
  bool done = false;
  WebKitUserContentFilter* filter = nullptr;  // once done; none: not compiled
  std::vector<Ready> waiting;
};

TopFrameRules::TopFrameRules(std::optional<std::filesystem::path> folder)
    : folder_(std::move(folder)) {}

TopFrameRules::~TopFrameRules() {
  for (auto& [source, entry] : entries_) entry->waiting.clear();
}

void TopFrameRules::prepare(const std::string& rules) {
  if (entries_.contains(rules)) return;
  auto entry = std::make_shared<Entry>();
  entry->source = rules;
  gchar* digest = g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(rules.data()), rules.size());
  entry->id = std::string("top-frame-") + digest;
  g_free(digest);
  entries_.emplace(rules, entry);
  if (!folder_) return compile_privately(entry);
  entry->store = webkit_user_content_filter_store_new(folder_->c_str());
  webkit_user_content_filter_store_load(entry->store, entry->id.c_str(), nullptr, on_loaded,
                                        new Held(entry));
}

void TopFrameRules::when_ready(const std::string& rules, Ready ready) {
  prepare(rules);
  auto& entry = entries_.find(rules)->second;
  if (entry->done)
    ready(entry->filter);
  else
    entry->waiting.push_back(std::move(ready));
}

void TopFrameRules::on_loaded(GObject* store, GAsyncResult* result, gpointer data) {
  Held entry = std::move(*static_cast<Held*>(data));
  delete static_cast<Held*>(data);
  WebKitUserContentFilter* filter = webkit_user_content_filter_store_load_finish(
      WEBKIT_USER_CONTENT_FILTER_STORE(store), result, nullptr);
  if (filter) return finish(entry, filter);
  // Not compiled yet, or by another engine version: compile them now.
  compile(entry);
}

void TopFrameRules::compile(const Held& entry) {
  GBytes* rules = g_bytes_new(entry->source.data(), entry->source.size());
  webkit_user_content_filter_store_save(entry->store, entry->id.c_str(), rules, nullptr,
                                        on_compiled, new Held(entry));
  g_bytes_unref(rules);
}

void TopFrameRules::compile_privately(const Held& entry) {
  g_clear_object(&entry->store);
  auto folder = PrivateFolder::create("vurn-rules");
  if (!folder) return finish(entry, nullptr);
  entry->private_folder = std::move(*folder);
  entry->store = webkit_user_content_filter_store_new(entry->private_folder->path().c_str());
  compile(entry);
}

void TopFrameRules::on_compiled(GObject* store, GAsyncResult* result, gpointer data) {
  Held entry = std::move(*static_cast<Held*>(data));
  delete static_cast<Held*>(data);
  WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
      WEBKIT_USER_CONTENT_FILTER_STORE(store), result, nullptr);
  // The kept folder cannot take them (not writable, a file in its place):
  // they are compiled for this run only.
  if (!filter && !entry->private_folder) return compile_privately(entry);
  finish(entry, filter);
}

void TopFrameRules::finish(const Held& entry, WebKitUserContentFilter* filter) {
  entry->done = true;
  entry->filter = filter;
  g_clear_object(&entry->store);
  // The engine holds the compiled rules open; a private copy of the file is
  // no longer needed.
  entry->private_folder.reset();
  for (auto& ready : std::exchange(entry->waiting, {})) ready(filter);
}

}  // namespace vurn::shell::gtk
