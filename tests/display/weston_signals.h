/* The signals the tests' weston module answers (weston_close.c), and the tests send. Not SIGUSR1
 * or SIGUSR2: weston 11 and later take SIGUSR2 for themselves, and end on it. */
#pragma once

#include <signal.h>

/* The window-close request to the topmost window. */
#define TARVEL_WESTON_CLOSE_SIGNAL (SIGRTMIN + 1)
/* The topmost window taken off the output, or put back. */
#define TARVEL_WESTON_HIDE_SIGNAL (SIGRTMIN + 2)
