/* A stand-in for the live-link library, loaded by the player's tests in its place. No socket: the
 * start call's result comes from ZEP_STAND_IN_START (0 unless set), and a test that loads it into
 * its own process steers it through the StandIn... calls. */
#include <stdbool.h>
#include <stdint.h>
#include <stdlib.h>

static int32_t wanted = -1;   /* the next SETFRAME's answer once, or -1 to echo */
static int32_t lastSent = -1; /* the last playhead the player reported */
static int32_t setFrameCalls = 0;
static bool projectPending = false;
static const void* projectBlock = 0;
static int32_t projectLength = 0;

int32_t STARTSOCK(void) {
  const char* start = getenv("ZEP_STAND_IN_START");
  return start ? atoi(start) : 0;
}

int32_t SETFRAME(int32_t unit) {
  lastSent = unit;
  ++setFrameCalls;
  const int32_t answer = wanted >= 0 ? wanted : unit;
  wanted = -1;
  return answer;
}

bool RELOAD(void) {
  const bool pending = projectPending;
  projectPending = false;
  return pending;
}

const void* SCRIPTADDR(void) { return projectBlock; }
int32_t SCRIPTLEN(void) { return projectLength; }

void StandInReset(void) {
  wanted = lastSent = -1;
  setFrameCalls = 0;
  projectPending = false;
  projectBlock = 0;
  projectLength = 0;
}
void StandInWant(int32_t unit) { wanted = unit; }
int32_t StandInLastSent(void) { return lastSent; }
int32_t StandInSetFrameCalls(void) { return setFrameCalls; }
void StandInOfferProject(const void* block, int32_t length) {
  projectBlock = block;
  projectLength = length;
  projectPending = true;
}
