ardour {
	["type"]    = "dsp",
	name        = "Orvane Test Signal",
	category    = "Utility",
	license     = "MIT",
	author      = "Orvane tests",
	description = [[A fixed stereo programme for the host tests: a kick every half second, a chord
that differs between the channels and a little hiss, loud enough to work the compressor and the
limiter. It replaces its input. While "Run" is off it is silent and stays at its first sample, so
a bounce that switches it on with the engine stopped always writes the same samples.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local rate = 48000
local n = 0
local seed = 1

function dsp_params ()
	return { { ["type"] = "input", name = "Run", min = 0, max = 1, default = 0, toggled = true } }
end

local function rewind ()
	n = 0
	seed = 20240611
end

function dsp_init (sampleRate)
	rate = sampleRate
	rewind ()
end

-- A 31-bit linear congruential generator: the same hiss on every machine.
local function hiss ()
	seed = (seed * 1103515245 + 12345) % 2147483648
	return seed / 1073741824.0 - 1.0
end

function dsp_run (ins, outs, n_samples)
	if CtrlPorts:array ()[1] < 0.5 then
		rewind ()
		for c = 1, #outs do
			ARDOUR.DSP.memset (outs[c], 0, n_samples)
		end
		return
	end
	local left = outs[1]:array ()
	local right = outs[2]:array ()
	local twoPi = 2.0 * math.pi
	for i = 1, n_samples do
		local t = n / rate
		local beat = t % 0.5
		local kick = 0.75 * math.exp (-beat * 14.0) * math.sin (twoPi * (48.0 + 60.0 * math.exp (-beat * 40.0)) * beat)
		local swell = 0.6 + 0.4 * math.sin (twoPi * 0.25 * t)
		local chordL = swell * (0.12 * math.sin (twoPi * 220.0 * t) + 0.08 * math.sin (twoPi * 277.18 * t)
			+ 0.05 * math.sin (twoPi * 1760.0 * t))
		local chordR = swell * (0.12 * math.sin (twoPi * 329.63 * t + 1.0) + 0.08 * math.sin (twoPi * 440.0 * t)
			+ 0.04 * math.sin (twoPi * 3520.0 * t))
		left[i] = kick + chordL + 0.004 * hiss ()
		right[i] = 0.9 * kick + chordR + 0.004 * hiss ()
		n = n + 1
	end
end
