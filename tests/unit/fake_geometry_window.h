// A window that only has geometry: its state is plain fields, every setter
// is logged, one named operation can be made to fail, and a hook can raise
// events from inside a setter as a real shell does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/window.h"
#include "support/text.h"

namespace vurn::testing {

class FakeGeometryWindow final : public shell::Window {
 public:
  explicit FakeGeometryWindow(std::string label = "main") : label_(std::move(label)) {}

  shell::PhysicalSize size{1280, 860};
  shell::PhysicalPosition position{40, 30};
  bool maximized = false;
  bool minimized = false;
  bool visible = false;
  bool decorated = true;
  bool fullscreen = false;
  // The operation that fails, by name ("is_minimized", "set_inner_size", ...).
  std::string failing;
  // Setter calls in order, e.g. "set_outer_position 10,20".
  std::vector<std::string> calls;
  // Runs inside set_outer_position, after the move.
  std::function<void()> on_move;

  const std::string& label() const override { return label_; }
  Result<shell::PhysicalSize> inner_size() override { return query("inner_size", size); }
  Result<shell::PhysicalPosition> outer_position() override {
    return query("outer_position", position);
  }
  Result<double> scale_factor() override { return 1.0; }
  Result<bool> is_maximized() override { return query("is_maximized", maximized); }
  Result<bool> is_minimized() override { return query("is_minimized", minimized); }
  Result<bool> is_visible() override { return query("is_visible", visible); }
  Result<bool> is_decorated() override { return query("is_decorated", decorated); }
  Result<bool> is_fullscreen() override { return query("is_fullscreen", fullscreen); }

  Result<void> set_outer_position(shell::PhysicalPosition p) override {
    if (auto ok = act("set_outer_position", fill("{},{}", {num(p.x), num(p.y)})); !ok) return ok;
    position = p;
    if (on_move) on_move();
    return {};
  }
  Result<void> set_inner_size(shell::PhysicalSize s) override {
    if (auto ok = act("set_inner_size", fill("{}x{}", {num(s.width), num(s.height)})); !ok)
      return ok;
    size = s;
    return {};
  }
  Result<void> set_decorated(bool on) override {
    return act("set_decorated", on ? "true" : "false", [&] { decorated = on; });
  }
  Result<void> set_fullscreen(bool on) override {
    return act("set_fullscreen", on ? "true" : "false", [&] { fullscreen = on; });
  }
  Result<void> maximize() override {
    return act("maximize", "", [&] { maximized = true; });
  }
  Result<void> show() override {
    return act("show", "", [&] { visible = true; });
  }
  Result<void> focus() override { return act("focus", ""); }
  void execute_script(std::string_view) override {}

 private:
  template <class T>
  Result<T> query(std::string_view name, T value) {
    if (failing == name) return fail(fill("{} failed", {name}));
    return value;
  }
  Result<void> act(std::string_view name, std::string_view argument,
                   const std::function<void()>& apply = {}) {
    if (failing == name) return fail(fill("{} failed", {name}));
    calls.push_back(argument.empty() ? std::string(name) : fill("{} {}", {name, argument}));
    if (apply) apply();
    return {};
  }
  static std::string num(auto value) { return std::to_string(value); }

  std::string label_;
};

}  // namespace vurn::testing
