// The item burst of a log-in (36 backpack, 17 equipment and 35 spellbook messages) through the
// client's dispatcher into the screens, with the item texts built, beside the bare field readers
// over the same bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ClientView.h"
#include "OrrinClient/ServerMessageHandlers.h"
#include "bench/BenchKit.h"
#include "platform/ui/HeadlessWindow.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"

namespace {

using namespace MsgType;

// Writes the part that backpack and equipment messages share: 17 ints, then the name. The order is
// the wire order, so it must stay in step with the field readers. "Relic" goes to multiples of 7,
// in the backpack n = 0, 7, 14, 21, 28 and 35.
void item(MsgBuffer& b, int kind, int n) {
    for (int v :
         {kind, n % 3, n % 2 ? 1 : -1, n % 9, 0, n % 4, 0, -(n % 3), 0, 2, 0, 0, 1, n % 5, 0, 0, 10 * n})
        b.pushInt(v);
    b.pushString(n % 7 ? "" : "Relic");
}

std::vector<unsigned char> loginBurst() {
    MsgBuffer b;
    // For s = 20 the ints ahead of the item are 21, 20 and 3, and the item's kind is 6.
    for (int s = 0; s < 36; ++s) {
        b.putByte(BACKPACK_ITEM);
        b.pushInt(s + 1);
        b.pushInt(s);
        b.pushInt(s % 17);
        item(b, s % 7, s);
    }
    for (int s = 0; s < 17; ++s) {
        b.putByte(EQUIPMENT_ITEM);
        b.pushInt(s + 1);
        b.pushInt(s);
        item(b, s % 7, s);
    }
    for (int n = 0; n < 35; ++n) {
        b.putByte(SPELL_ADDED);
        for (int v : {n, n % 4, n % 3, 5, 13, 1, 2, 0, 0}) b.pushInt(v);
    }
    // Copied out, because the buffer behind payload() belongs to the local b.
    return std::vector<unsigned char>(b.payload(), b.payload() + b.getLength());
}

// Library, globals, window, view and burst are set up once, outside the timed loop.
void BM_LoginItemBurstThroughTheHandlers(benchmark::State& state) {
    QuietDiagnostics quiet;
    initGraphicsLibrary();
    resetClientGlobals();
    HeadlessWindow window(640, 480);
    ClientView view(&window, nullptr, nullptr);
    view.initialUpdate();
    ClientGlobals& g = clientGlobals();
    const std::vector<unsigned char> bytes = loginBurst();
    MsgFields fields;
    for (auto _ : state) {
        // Keeps one pass's 35 spells from being carried into the next; the clearing is part of the
        // measured time.
        g.scrBackpack->clearSpells();
        const unsigned char* at = bytes.data();
        const unsigned char* end = at + bytes.size();
        while (at < end) {
            // The count returned here includes the type byte, so it is the whole step to the next
            // message. Zero or less ends the pass, since the loop could not advance.
            const int n = g.handlers->handle(g, at, end, fields);
            if (n <= 0) break;
            at += n;
        }
        benchmark::DoNotOptimize(at);
    }
    // The globals are reset while the graphics library is still up, the reverse of the setup
    // order.
    resetClientGlobals();
    shutdownGraphicsLibrary();
}
BENCHMARK(BM_LoginItemBurstThroughTheHandlers)->Unit(benchmark::kMicrosecond);

// The baseline: the same bytes are parsed into fields, but no handler acts on them, so the gap
// between the two figures is what lies beyond reading.
void BM_LoginItemBurstFieldReadersAlone(benchmark::State& state) {
    const std::vector<unsigned char> bytes = loginBurst();
    MsgFields fields;
    for (auto _ : state) {
        const unsigned char* at = bytes.data();
        const unsigned char* end = at + bytes.size();
        while (at < end) {
            const ServerMessageHandlers::Entry* e = ServerMessageHandlers::find(*at);
            fields.clear();
            // Reading starts after the type byte, so n leaves it out and the step below is n + 1.
            // A message without fields gives 0 and is valid; an unknown type becomes -1 and ends
            // the pass.
            const int n = e ? ServerMessageHandlers::readFields(e->layout, at + 1, end, fields) : -1;
            if (n < 0) break;
            at += n + 1;
        }
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_LoginItemBurstFieldReadersAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
