/* What the tests' weston module needs of libweston, the same on every weston it is built for:
 * weston 10 (Debian 12) and 14 (Debian 13). Between them libweston-desktop became part of
 * libweston, and views are moved between layers by one call instead of by hand. (Weston's own
 * WESTON_VERSION_AT_LEAST holds only within one major version, so the major is compared.) */
#pragma once

#include <libweston/libweston.h>
#include <libweston/version.h>

#if WESTON_VERSION_MAJOR >= 11
#include <libweston/desktop.h>
#else
#include <libweston-desktop/libweston-desktop.h>
#endif

/* Takes `view` off the layer it is in: it is drawn no more. */
static inline void compat_view_take_off_layer(struct weston_view* view) {
#if WESTON_VERSION_MAJOR >= 11
  weston_view_move_to_layer(view, NULL);
#else
  weston_view_damage_below(view);
  weston_layer_entry_remove(&view->layer_link);
  weston_view_geometry_dirty(view);
#endif
}

/* Puts `view` back on top of `layer`, and has it drawn again. */
static inline void compat_view_put_on_layer(struct weston_view* view, struct weston_layer* layer) {
#if WESTON_VERSION_MAJOR >= 11
  weston_view_move_to_layer(view, &layer->view_list);
#else
  weston_layer_entry_insert(&layer->view_list, &view->layer_link);
  weston_view_geometry_dirty(view);
#endif
  weston_surface_damage(view->surface);
}
