// The switches every web view of the program is created with. Each backend
// maps them onto its engine; a switch the engine lacks is left at the
// engine's own behaviour.
#pragma once

namespace vurn::shell {

struct WebViewSettings {
  bool status_bar = false;            // link preview at the bottom edge
  bool default_context_menu = false;  // the engine's own context menu
  bool zoom = false;                  // by keyboard and mouse wheel
  bool pinch_zoom = false;
  bool developer_tools = false;        // and "inspect" in the context menu
  bool scripts = false;                // page scripts
  bool browser_shortcut_keys = false;  // reload, find, print and the like
  bool swipe_navigation = false;       // back and forward by swiping
  bool external_drops = false;         // drops that come from outside the window
  bool media_autoplay = false;         // media may play without a user gesture
};

}  // namespace vurn::shell
