// Keyboard and gamepad focus: one button or slider of the interface holds the focus, shown by a ring, and the
// navigation keys move it. Only what a pointer press could reach is focusable: an active, interactable button
// (or slider) whose centre lies on the canvas and whose press there would go to that very widget (the same
// hit and cover rules as a click), so a button under a pop-up's backdrop or a panel slid off the screen never takes
// the focus. A scrolling list's entry counts as reachable when it would be once the list scrolled it into view:
// the focus moves to it and the list scrolls to show it (and again before a press, should the mouse have
// scrolled it away). A press of the focused button goes through the pointer path
// (pointer down and up at its centre), so a key acts only where a click would.
//
// The focus is checked every frame (UISystem, Stage::Input): when the focused widget can no longer be reached
// (a pop-up grew over it, its panel slid away), it moves to the screen's primary button (`focusFirst`), or the
// first in reading order while no primary is reachable yet. Each move writes a `focus` trace event (name).
// The ring hides once the mouse or a finger presses, and shows again with the next navigation input.
// The game's input (the app's FocusKeys) turns keys and pad buttons into these calls; tests call them directly.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace k9 {

class Component;

enum class FocusDir { Up, Down, Left, Right };

namespace UI {

// The focusable widgets (Button or Slider components) in reading order (see StepFocus).
std::vector<Component*> FocusableWidgets();
// The focused widget, or nullptr (nothing focusable on screen).
Component* FocusedWidget();
// Re-checks the focus (see above); called every frame by the UI system.
void RefreshFocus();
// Moves the focus to the nearest focusable widget in `dir`, measured between centres on the canvas (distance
// along the direction plus twice the sideways offset; near ties go to the first in reading order); false when
// there is none that way.
bool MoveFocus(FocusDir dir);
// Left or right along a row: to the nearest focusable widget that way whose centre is level with the focus
// (within 12 canvas units) and that has no `arrowKey`; false when the row ends there.
bool MoveFocusAlongRow(FocusDir dir);
// Tab order: reading order, rows from top to bottom, left to right in a row; wraps round.
bool StepFocus(bool backwards);
// Puts the focus on `widget` when it is focusable; false otherwise.
bool SetFocus(Component* widget);
// Clicks the focused button through the pointer path; an error text when there is none or it did not click.
std::optional<std::string> PressFocused();
// Whether PressFocused clicked a button during this frame: the key or pad button that did it is spent, and the
// game does not also take it as its action (Space on the tutorial's Skip does not bark as well).
bool FocusPressedThisFrame();
// Moves a focused slider by a tenth of its range (one for whole numbers) per step; false when no slider has it.
bool AdjustFocusedSlider(int steps);
// A reachable button whose `arrowKey` is `dir` (the carousel's arrows): clicked through the pointer path.
bool PressArrowButton(FocusDir dir);

// The ring: shown after navigation input, hidden by pointer presses (mouse, touch, scripted tap or drag).
bool FocusRingVisible();
void ShowFocusRing();
void HideFocusRing();

}  // namespace UI
}  // namespace k9
