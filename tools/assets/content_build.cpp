/*
 * Runs the content build in stages that feed each other: art and audio fill one job list, the jobs
 * run in parallel, then sheets and clips are built from the art state, data files copied and films
 * made. The manifest is loaded first, shared through the context, and saved last.
 */
#include "tools/assets/content_build.h"

#include <algorithm>
#include <cstdio>

#include "tools/assets/build_steps.h"
#include "tools/assets/copy_data.h"
#include "tools/assets/work_pool.h"

namespace tools {

BuildSummary BuildContent(const BuildOptions& options) {
  BuildContext ctx(options.source, options.out);
  ctx.threads = options.threads ? options.threads : BuildThreads();
  std::error_code ec;
  std::filesystem::create_directories(ctx.out, ec);
  ctx.manifest.Load();

  // Everything that renders runs side by side, the longest first.
  ArtState art;
  std::vector<BuildJob> jobs;
  PrepareArt(ctx, art, jobs);
  PrepareAudio(ctx, jobs);
  std::stable_sort(jobs.begin(), jobs.end(), [](const BuildJob& a, const BuildJob& b) { return a.cost > b.cost; });
  ParallelFor(jobs.size(), [&](size_t i) { jobs[i].run(); }, ctx.threads);

  BuildSheets(ctx, art);
  BuildClips(ctx, art);

  BuildSummary summary;
  summary.copied = CopyDataFiles(options.source, options.out);
  BuildFilms(ctx);
  // Has to follow the steps, because a key none of them has asked for by now counts as stale and
  // its files are deleted.
  summary.removed = ctx.manifest.RemoveStale();
  std::string err;
  if (!ctx.manifest.Save(&err)) ctx.log.Error(err);
  summary.rebuilt = ctx.rebuilt;
  summary.upToDate = ctx.upToDate;
  summary.errors = ctx.log.errors();
  summary.warnings = ctx.log.warnings();
  return summary;
}

}  // namespace tools
