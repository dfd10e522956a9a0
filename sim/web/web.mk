# The check in a browser page, dist/tarnwick-check.html (included by the Makefile): sim/web built
# with Emscripten (Debian's emscripten package) in a build folder of its own. The Linux build's
# ctest check_page_e2e tests the page against tarnwick-sim; `make test` builds the page first.
WEB_BUILD ?= build-web
WEB_DEBS := emscripten
# Debian's emscripten runs its JavaScript tools with the node on the PATH; a node that is not
# Debian's (nodesource's, say) does not look in Debian's folder of node modules for them.
WEB_ENV := NODE_PATH=/usr/share/nodejs

.PHONY: deps-web check-page clean-web

deps-web: deps
	@scripts/deps.sh $(WEB_DEBS)

# Release (-O3), not MinSizeRel (-Os): the page is 14 % larger (482 kB against 424 kB) and its
# check 2.7 times as fast (a config of 2 MB in 0.84 s against 2.2 s; the first answer 0.05 s
# sooner).
$(WEB_BUILD)/CMakeCache.txt: | deps-web
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release $(CI_CMAKE_FLAGS)

check-page: deps-web $(WEB_BUILD)/CMakeCache.txt
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j$(JOBS)

test-linux: check-page

clean: clean-web
clean-web:
	rm -rf $(WEB_BUILD)
