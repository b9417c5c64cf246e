// The show's clock: the soundtrack's position read as timeline frames. Each frame is drawn as soon
// as the music reaches it, never twice, and frames are skipped when drawing is slower than the
// music. Between frames the main thread sleeps until shortly before the music reaches the next
// one and polls only the last stretch, so that it leaves the cores to the renderer and the mixer.
// Waits on the stream give up after a few seconds with the sync message instead of hanging.
#pragma once

#include <cstdint>

namespace glozmu {

// Reads the clock until the frame number has grown past the one drawn last; returns the stream
// position in ms. Past the show's end the program ends (debug mode: wraps to the start frame).
int32_t WaitForNextFrame();

// Waits until the stream plays, seeks it to ms and waits until it reports a position above 0.
void SyncStreamTo(int32_t ms);

}  // namespace glozmu
