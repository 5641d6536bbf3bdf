#!/usr/bin/env bash
# The game's own test suite built with em++ and run in node: web/test/node-suite.sh WEB_BUILD_DIR
# Left out when it runs, each for the reason given (the test files themselves are all built except the
# art generator's and the kill test's, which run host tools and read PNGs):
set -euo pipefail
build="$(readlink -f "$1")"
left_out=(
  'RemoteDocuments.*'                                   # opens sockets to a loopback document database
  'SimBinaryTest.*'                                     # runs the velmora-sim executable
  'DataFiles.VelmoraSimStopsAtStartWithTheLoadersMessage'  # runs velmora-sim
  'SimMoves.*'                                          # runs velmora-sim through a pipe
  'SolveTool.*'                                         # runs the host's velmora-solve
  'Jobs.TheThreadRunnerWorksOffTheCallerInOrder'        # a worker thread: the page runs jobs inline
  'Jobs.TheThreadRunnerRunsASlicedJobToItsEndOffTheCaller'  # a worker thread
  'Parts/Monkey.*'                                      # each run in a forked child
  'PrefsTest.SetSurvivesSigkillRightAfterIt'            # forks a child and kills it
  'PrefsTest.AKillInsideABatchKeepsNoneOfItAndAfterItAll'  # forks a child and kills it
  'PrefsTest.UnusablePathFallsBackToMemoryWithAnError'  # forks a child
  'PrefsTest.FailedWriteIsLoggedAndKeepsTheOldValue'    # forks a child
  'PrefsTest.JournalBesideAnInvalidFileMovesWithIt'     # a WAL beside the file: the browser's journal is in memory
  'LogSecrets.TheDocumentLibraryLogsThroughTheGame'      # the MongoDB client library, not in the browser build
  'RulesDeal.DealingOnThreadsIsTheSameAndTouchesNothingShared'  # threads
  'Runtime.EachThreadHasItsOwnCurrentRuntime'           # threads
  'RealDocuments.WorkOnSeveralThreadsAtOnce'            # threads
)
filter="-$(IFS=:; echo "${left_out[*]}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
node --no-experimental-fetch "$build/velmora_tests.js" --gtest_filter="$filter" --gtest_brief=1
