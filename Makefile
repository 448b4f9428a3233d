# The two entry points of the README. Each one installs what is missing, configures and builds.
.PHONY: run test bench setup web web-test web-bench

setup:
	./scripts/setup.sh

run: setup
	./scripts/run.sh $(ARGS)

test: setup
	./scripts/test.sh

# The benchmarks, then the game server's load runs (LOAD_ARGS="--seconds 60 --installations 1000"
# for the long one).
bench: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $$(nproc) --target passo_bench passo-server passo-server-load
	./build/release/bench/passo_bench $(ARGS)
	./build/release/server/passo-server-load $(LOAD_ARGS)

# The browser version in build/web/, and its test in headless chromium alone.
web: setup
	./scripts/web.sh

web-test: setup
	./scripts/web-test.sh $(ARGS)

# The browser version's figures: download size, first frame, frame time beside the desktop's.
web-bench: setup
	./scripts/web.sh >/dev/null
	cmake --preset release >/dev/null
	cmake --build --preset release -j $$(nproc) --target passo
	node tests/web/measure.mjs --desktop build/release/src/passo $(ARGS)
