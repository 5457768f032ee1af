// FANN's incremental training on the records of a CSV file held in memory,
// as the small-shape rows of bench/compare.sh give it: one fann_train per
// record, pass after pass, FANN_SIGMOID on the hidden and output layers, the
// linear output error (FANN_ERRORFUNC_LINEAR: the error our nets learn
// from) and the learning rate of our nets. Prints microseconds per record of
// the training alone (reading the file and building the net left out).
//   fann_records FILE.csv INPUTS OUTPUTS PASSES HIDDEN...
// The first INPUTS columns of each row are the inputs, the next OUTPUTS the
// targets; the first row is the header.
#include <fann.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: fann_records FILE.csv INPUTS OUTPUTS PASSES HIDDEN...\n");
    return 2;
  }
  const int inputs = std::atoi(argv[2]), outputs = std::atoi(argv[3]), passes = std::atoi(argv[4]);
  std::vector<unsigned> sizes{static_cast<unsigned>(inputs)};
  for (int i = 5; i < argc; ++i) sizes.push_back(static_cast<unsigned>(std::atoi(argv[i])));
  sizes.push_back(static_cast<unsigned>(outputs));

  std::ifstream in(argv[1]);
  std::string line;
  std::getline(in, line);  // the header
  std::vector<float> x, t;
  long records = 0;
  while (std::getline(in, line)) {
    std::stringstream row(line);
    std::string cell;
    for (int c = 0; c < inputs + outputs && std::getline(row, cell, ','); ++c)
      (c < inputs ? x : t).push_back(std::strtof(cell.c_str(), nullptr));
    ++records;
  }
  if (records == 0 || static_cast<long>(x.size()) != records * inputs) {
    std::fprintf(stderr, "fann_records: %s holds no records of %d + %d values\n", argv[1], inputs, outputs);
    return 1;
  }

  fann* ann = fann_create_standard_array(static_cast<unsigned>(sizes.size()), sizes.data());
  fann_set_activation_function_hidden(ann, FANN_SIGMOID);
  fann_set_activation_function_output(ann, FANN_SIGMOID);
  fann_set_train_error_function(ann, FANN_ERRORFUNC_LINEAR);
  fann_set_learning_rate(ann, 0.5f);
  fann_randomize_weights(ann, -0.3f, 0.3f);
  const auto start = std::chrono::steady_clock::now();
  for (int p = 0; p < passes; ++p)
    for (long r = 0; r < records; ++r)
      fann_train(ann, &x[static_cast<size_t>(r * inputs)], &t[static_cast<size_t>(r * outputs)]);
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.4f\n", us / (static_cast<double>(passes) * static_cast<double>(records)));
  std::fprintf(stderr, "MSE %g\n", static_cast<double>(fann_get_MSE(ann)));
  fann_destroy(ann);
  return 0;
}
