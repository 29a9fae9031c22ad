// The signals that end the reader from outside: SIGTERM, SIGINT and SIGHUP end it at any moment, an open
// message box included, and leave no temporary file behind.
#pragma once

// Installs, with sigaction, a handler for each of the three signals that removes the pending temporary
// file (the index being written, if any), restores the signal's default action and lets it end the
// program. Called first thing in main, before any backend: a backend that installs handlers of its own
// afterwards calls these from its own, as the previous ones, once it has put its device back in order.
void InstallTerminationHandlers();
