# Drives CMake. `make` builds into build/ (the compiler's output in
# build/build.log), `make test` builds and runs every test (a line per
# failing test, the whole output in build/test.log), `make play` builds only
# the game, its tools and data, lays out a game directory and starts a local
# game in it; `make install` builds the same three (no tests) and lays out a
# game directory in PREFIX. play and install ask only for the packages a
# game needs (scripts/deps.sh play). `make check` builds everything
# sanitized into build-check/, runs every test there and each fuzz target
# for a few seconds; `make fuzz` runs the fuzz targets for SECONDS each
# (TARGET: only the ones named, e.g. TARGET=scores_fuzz).
BUILD ?= build
CHECK_BUILD ?= build-check
CHECK_FUZZ_SECONDS ?= 5
SECONDS ?= 60
TARGET ?=
JOBS ?= $(shell nproc)
PREFIX ?= /opt/zelvina
# The manual pages zelvina(6) and zeldata(8); man finds $(PREFIX)/man by
# itself when $(PREFIX) is on the PATH.
MANDIR ?= $(PREFIX)/man
# Compiler warnings are errors in `make test` and `make check` (and so in
# CI), not in the builds a sysop runs: a newer compiler may warn of more.
WERROR ?= OFF
test: WERROR = ON

.PHONY: all deps test check fuzz play install clean bench

all: deps
	@cmake -S . -B $(BUILD) -DZELVINA_WERROR=$(WERROR) >/dev/null
	@scripts/quiet-build.sh $(BUILD) $(JOBS)

deps:
	@scripts/deps.sh

test: all
	@scripts/run-tests.sh $(BUILD) $(JOBS)

check:
	@scripts/deps.sh check
	@scripts/check.sh $(CHECK_BUILD) $(JOBS) $(CHECK_FUZZ_SECONDS)

fuzz:
	@scripts/deps.sh check
	@scripts/sanitized-build.sh $(CHECK_BUILD) $(JOBS)
	@scripts/fuzz.sh $(CHECK_BUILD) $(SECONDS) $(TARGET)

play:
	@scripts/deps.sh play
	@scripts/play.sh $(BUILD) $(JOBS)

install:
	@scripts/deps.sh play
	@cmake -S . -B $(BUILD) -DZELVINA_WERROR=OFF >/dev/null
	@scripts/quiet-build.sh $(BUILD) $(JOBS) zelvina zeldata gamedata
	@scripts/install.sh $(BUILD) $(DESTDIR)$(PREFIX) $(DESTDIR)$(MANDIR)
	@echo "Game directory laid out in $(DESTDIR)$(PREFIX)"

bench: all
	@scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(CHECK_BUILD)
