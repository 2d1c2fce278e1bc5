// The page as the web backend calls it (page.js): windows as canvases, input, the ending.
#pragma once

#include <cstdint>

extern "C" {
// Opens a form (`dialog` 0) or a modal box (1) of `width` x `height` device pixels, whose
// canvas shows what the runtime draws as the pixels at `pixels` (drawn straight onto it). A box
// gets a real OK button over the one drawn at (`ok_x`, `ok_y`), `ok_width` x `ok_height` (none
// where the width is 0). Returns its number, or -1 when the browser gives no 2D canvas.
int tarvel_page_open(int dialog, int width, int height, const char* title, const char* text,
                     const std::uint32_t* pixels, int ok_x, int ok_y, int ok_width, int ok_height);
void tarvel_page_close(int id);
// The window's canvas becomes `width` x `height` device pixels, drawn as those at `pixels`.
void tarvel_page_resize(int id, int width, int height, const std::uint32_t* pixels);
// A frame has been drawn (the first one shows the window).
void tarvel_page_presented(int id);
// Takes the oldest input as {kind (1 key, 2 press, 3 release), window, x, y, key (1 Enter,
// 2 Escape, 3 Space)}; 0 when there is none.
int tarvel_page_take_input(std::int32_t* out);
// The page's device pixels per CSS pixel.
double tarvel_page_ratio();
// Device pixels per CSS pixel for a form of `width` x `height` CSS pixels: the page's ratio,
// less where the form must shrink to fit the window whole.
double tarvel_page_scale(double width, double height);
void tarvel_page_ended(int status, const char* reason);
}
