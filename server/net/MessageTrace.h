// A copy of every client message the receive dispatcher ran, for tools that log the traffic
// (the server host's --trace). Set once before the threads start; called on the world thread.
#pragma once

using MessageTraceHook = void (*)(int clientId, const unsigned char* message, int length);

void setMessageTrace(MessageTraceHook hook);
MessageTraceHook messageTrace();
