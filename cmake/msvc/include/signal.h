// Wrapper around Wine's <signal.h>: adds sig_atomic_t, which the UCRT's declares and the STL's
// <csignal> (included by GoogleTest) needs.
#pragma once
#include_next <signal.h>
typedef int sig_atomic_t;
