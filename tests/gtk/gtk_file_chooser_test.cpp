// A file chooser built before its request: it takes one request, of the kind
// it was built for, and then looks as one built with that request.
#include "shell/gtk/gtk_file_chooser.h"

#include <gtest/gtest.h>

#include "gtk_test_support.h"

namespace vurn::shell::gtk {
namespace {

class FileChooserAhead : public test::NeedsDisplay {
 protected:
  static FileDialogRequest save_request() {
    FileDialogRequest request;
    request.kind = FileDialogKind::save;
    request.title = "Export";
    request.suggested_name = "report.txt";
    request.filters = {{"TXT", {"txt"}}};
    request.default_extension = "txt";
    return request;
  }
};

TEST_F(FileChooserAhead, TakesOneRequestOfItsKindAndLooksBuiltWithIt) {
  GtkWidget* ahead = new_file_chooser(FileDialogKind::save, nullptr);
  gtk_widget_realize(ahead);
  auto open = save_request();
  open.kind = FileDialogKind::open_file;
  EXPECT_FALSE(set_up_file_chooser(ahead, open, nullptr));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(ahead)), "Save File");

  ASSERT_TRUE(set_up_file_chooser(ahead, save_request(), nullptr));
  GtkWidget* built = build_file_chooser(save_request(), nullptr, nullptr);
  for (GtkWidget* dialog : {ahead, built}) {
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Export");
    gchar* name = gtk_file_chooser_get_current_name(chooser);
    EXPECT_STREQ(name, "report.txt");
    g_free(name);
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    ASSERT_EQ(g_slist_length(filters), 1u);
    EXPECT_STREQ(gtk_file_filter_get_name(GTK_FILE_FILTER(filters->data)), "TXT");
    g_slist_free(filters);
    EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
  }
  // One request only: a second would add its filters to the first's.
  EXPECT_FALSE(set_up_file_chooser(ahead, save_request(), nullptr));
  gtk_widget_destroy(ahead);
  gtk_widget_destroy(built);
}

}  // namespace
}  // namespace vurn::shell::gtk
