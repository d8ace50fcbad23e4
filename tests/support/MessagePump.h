#pragma once

// Runs the message loop of this (the message) thread for a while, so asynchronous updates,
// timers and attachments get delivered in tests.
void pumpMessages (int milliseconds);
