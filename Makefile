# Drives CMake. `make` builds into build/, `make test` builds and runs every
# test, `make play` builds only the game, its tools and data, lays out a game
# directory and starts a local game in it.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /opt/zelvina

.PHONY: all deps test play install clean bench

all: deps
	@cmake -S . -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/deps.sh

test: all
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

play: deps
	@scripts/play.sh $(BUILD) $(JOBS)

install: all
	@scripts/make-gamedir.sh --strip $(BUILD) $(DESTDIR)$(PREFIX)
	@echo "Game directory laid out in $(DESTDIR)$(PREFIX)"

bench: all
	@scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)
