# R kohonen's online training on the map of koh_engine_bench: 20 x 49 units
# on a rectangular grid, 22 variables, 16 normalised patterns, a constant
# rate of 0.5 and a neighbourhood radius that takes the 5 x 5 square around
# the winner (our radius 3). som() builds the grid's distance matrix before
# it trains, which takes seconds for a toroidal grid in R code, so the grid
# here is not toroidal: a step's work (the distances to all 980 units, the
# winner, the neighbourhood from the precomputed matrix) is the same. The
# step is timed as the difference of two runs of different lengths, which
# leaves the set-up out. Prints microseconds per online step.
suppressMessages(library(kohonen))
set.seed(12345)
unit_rows <- function(m) m / sqrt(rowSums(m^2))
X <- unit_rows(matrix(runif(16 * 22, -1, 1), 16, 22))
W <- unit_rows(matrix(runif(980 * 22, -1, 1), 980, 22))
g <- somgrid(xdim = 49, ydim = 20, topo = "rectangular", toroidal = FALSE)
run <- function(passes) {
  system.time(som(X, grid = g, rlen = passes, alpha = c(0.5, 0.5), radius = c(2.83, 2.83),
                  mode = "online", keep.data = FALSE, init = W))[["elapsed"]]
}
short <- 100
long <- as.integer(Sys.getenv("R_PASSES", "2100"))
t_short <- run(short)
t_long <- run(long)
cat(sprintf("%.3f\n", (t_long - t_short) / ((long - short) * nrow(X)) * 1e6))
